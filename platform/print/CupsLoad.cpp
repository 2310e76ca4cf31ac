// The CUPS calls of the print and report layers, bound to libcups when the first of them is made.
// libcups brings some twenty libraries with it (TLS, Kerberos, Avahi); loading them at the first
// print instead of at program start keeps them off the start of programs that do not print.
// The definitions below forward to the loaded library (they are not exported from the library
// they are linked into); when it cannot be loaded each call fails the way CUPS reports an
// unreachable server.

#include "platform/core/LoadOnUse.h"

#include <QByteArray>
#include <cstdarg>
#include <cstdio>
#include <cups/cups.h>

namespace {

struct Lib {
    static constexpr const char* soname = "libcups.so.2";
    static constexpr const char* errorPrefix = "";
};

} // namespace

extern "C" {

ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsCancelJob2), Lib>("cupsCancelJob2");
    return f ? f(http, name, job_id, purge) : IPP_STATUS_ERROR_INTERNAL;
}

int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options,
                  cups_option_t* options) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsCreateJob), Lib>("cupsCreateJob");
    return f ? f(http, name, title, num_options, options) : 0;
}

ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsDoRequest), Lib>("cupsDoRequest");
    if (f)
        return f(http, request, resource);
    // CUPS frees the request whatever the outcome; without it there is nothing to free.
    return nullptr;
}

http_encryption_t cupsEncryption(void) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsEncryption), Lib>("cupsEncryption");
    return f ? f() : HTTP_ENCRYPTION_IF_REQUESTED;
}

ipp_status_t cupsFinishDocument(http_t* http, const char* name) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsFinishDocument), Lib>("cupsFinishDocument");
    return f ? f(http, name) : IPP_STATUS_ERROR_INTERNAL;
}

void cupsFreeDests(int num_dests, cups_dest_t* dests) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsFreeDests), Lib>("cupsFreeDests");
    if (f)
        f(num_dests, dests);
}

void cupsFreeJobs(int num_jobs, cups_job_t* jobs) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsFreeJobs), Lib>("cupsFreeJobs");
    if (f)
        f(num_jobs, jobs);
}

cups_dest_t* cupsGetDest(const char* name, const char* instance, int num_dests, cups_dest_t* dests) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsGetDest), Lib>("cupsGetDest");
    return f ? f(name, instance, num_dests, dests) : nullptr;
}

int cupsGetDests2(http_t* http, cups_dest_t** dests) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsGetDests2), Lib>("cupsGetDests2");
    if (f)
        return f(http, dests);
    if (dests)
        *dests = nullptr;
    return 0;
}

int cupsGetJobs2(http_t* http, cups_job_t** jobs, const char* name, int myjobs, int whichjobs) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsGetJobs2), Lib>("cupsGetJobs2");
    if (f)
        return f(http, jobs, name, myjobs, whichjobs);
    if (jobs)
        *jobs = nullptr;
    return -1;
}

const char* cupsLastErrorString(void) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsLastErrorString), Lib>("cupsLastErrorString");
    return f ? f() : zv::loadonuse::Library<Lib>().error.constData();
}

http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname,
                                const char* format, int last_document) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsStartDocument), Lib>("cupsStartDocument");
    return f ? f(http, name, job_id, docname, format, last_document) : HTTP_STATUS_ERROR;
}

const char* cupsUser(void) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsUser), Lib>("cupsUser");
    return f ? f() : "";
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    static auto* f = zv::loadonuse::Resolve<decltype(cupsWriteRequestData), Lib>("cupsWriteRequestData");
    return f ? f(http, buffer, length) : HTTP_STATUS_ERROR;
}

http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                                   const char* username, const char* host, int port, const char* resourcef,
                                   ...) {
    static auto* f = zv::loadonuse::Resolve<decltype(httpAssembleURI), Lib>("httpAssembleURI");
    if (!f)
        return HTTP_URI_STATUS_BAD_ARGUMENTS;
    // As CUPS does it: the resource is formatted first, and a resource too long for its buffer
    // is refused.
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    const int bytes = std::vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    if (bytes < 0 || static_cast<std::size_t>(bytes) >= sizeof resource) {
        if (uri && urilen > 0)
            *uri = '\0';
        return HTTP_URI_STATUS_BAD_RESOURCE;
    }
    return f(encoding, uri, urilen, scheme, username, host, port, resource);
}

void httpClose(http_t* http) {
    static auto* f = zv::loadonuse::Resolve<decltype(httpClose), Lib>("httpClose");
    if (f)
        f(http);
}

http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                     http_encryption_t encryption, int blocking, int msec, int* cancel) {
    static auto* f = zv::loadonuse::Resolve<decltype(httpConnect2), Lib>("httpConnect2");
    return f ? f(host, port, addrlist, family, encryption, blocking, msec, cancel) : nullptr;
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                              const char* language, const char* value) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippAddString), Lib>("ippAddString");
    return f ? f(ipp, group, value_tag, name, language, value) : nullptr;
}

ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int num_values, const char* language, const char* const* values) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippAddStrings), Lib>("ippAddStrings");
    return f ? f(ipp, group, value_tag, name, num_values, language, values) : nullptr;
}

void ippDelete(ipp_t* ipp) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippDelete), Lib>("ippDelete");
    if (f)
        f(ipp);
}

ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippFindAttribute), Lib>("ippFindAttribute");
    return f ? f(ipp, name, value_tag) : nullptr;
}

int ippGetCount(ipp_attribute_t* attr) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippGetCount), Lib>("ippGetCount");
    return f ? f(attr) : 0;
}

int ippGetInteger(ipp_attribute_t* attr, int element) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippGetInteger), Lib>("ippGetInteger");
    return f ? f(attr, element) : 0;
}

const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippGetString), Lib>("ippGetString");
    return f ? f(attr, element, language) : nullptr;
}

ipp_t* ippNewRequest(ipp_op_t op) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippNewRequest), Lib>("ippNewRequest");
    return f ? f(op) : nullptr;
}

int ippPort(void) {
    static auto* f = zv::loadonuse::Resolve<decltype(ippPort), Lib>("ippPort");
    return f ? f() : 631;
}

} // extern "C"
