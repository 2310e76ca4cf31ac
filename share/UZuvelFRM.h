#pragma once
// The door to the product family's dialog library (libZuvelWin.so in the program folder): each
// wrapper loads the library, calls one entry point with the main window's handle in front of its
// arguments, copies the answers back and unloads the library again. Without the library a wrapper
// shows why and returns its default.
//
// Entry points (C linkage; texts are NUL-terminated code-page-874 strings; a text the library may
// change is passed as the address of a pointer to a 64-byte buffer, so the library may also point
// it at a text of its own):
//   double ExecCalculator(intptr_t wnd, int32_t n, double value)
//   double ExecCalendar(intptr_t wnd, int32_t n, double date)
//   const char* ExecReadSQLCmd(intptr_t wnd, int32_t n, const char* command)
//   void ExecAboutBox(intptr_t wnd, int32_t n)
//   bool ExecGetUserName(intptr_t wnd, int32_t n, char** userName, char** secondText)
//   bool ExecGetGroupName(intptr_t wnd, int32_t n, const char* caption, char** group, char** name)
//   bool ExecGetDate(intptr_t wnd, int32_t n, char** caption, double* date)
//   bool ExecPickDate(intptr_t wnd, int32_t n, char** caption, double* date)
//   bool ExecGetDateRange(intptr_t wnd, int32_t n, char** caption1, char** caption2, double* from,
//                         double* to)
//   bool ExecGetYear(intptr_t wnd, int32_t n, char** caption, int32_t* year)
//   const char* ExecReadZuvelSysInfo(void)
//   void <any procedure>(intptr_t wnd)

#include "platform/core/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The library's handle while it is loaded, nullptr otherwise.
extern void* hZuvelWin;
// The entry point ExecuteProcedure looked up last.
extern void* pExecuteProcedure;

// Size of the text buffers handed to the library.
inline constexpr int ZuvelWinBufferSize = 64;

double ExecCalculator(std::int32_t n, double value);
zv::TDateTime ExecCalendar(std::int32_t n, zv::TDateTime date);
QString ExecReadSQLCmd(std::int32_t n, const QString& command);
void ExecAboutBox(std::int32_t n);
bool ExecGetUserName(std::int32_t n, QString& userName, QString& secondText);
bool ExecGetGroupName(std::int32_t n, const QString& caption, QString& group, QString& name);
bool ExecGetDate(std::int32_t n, const QString& caption, zv::TDateTime& date);
bool ExecPickDate(std::int32_t n, const QString& caption, zv::TDateTime& date);
bool ExecGetDateRange(std::int32_t n, const QString& caption1, const QString& caption2,
                      zv::TDateTime& fromDate, zv::TDateTime& toDate);
bool ExecGetYear(std::int32_t n, const QString& caption, std::int32_t& year);
// Adds the library's text as one item; nothing without the library.
void ExecReadZuvelSysInfo(QStringList& list);
// Calls the named procedure of the library an earlier LoadZuvelWin left loaded.
void ExecuteProcedure(const QString& name);
void DoProcedure();
// Loads the library from the program folder; a failure is shown.
void LoadZuvelWin();
// Unloads it when loaded.
void FreeZuvelWin();
// The library's file name: <program folder>libZuvelWin.so.
QString ZuvelWinFileName();
