#pragma once
// Company information (table COMPANYINFO, row CMPNY_CODE = 1) as process-wide globals, the
// register of logged-in programs (table ZUVELCURRENTUSER) and the fixed-width scrambles of a user
// name and a password.

#include "platform/sql/SqlConnection.h"
#include "share/CmpnyRow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// ---- company globals (empty at load)
extern QString ThaiCompanyName;
extern QString ThaiAddress_1;
extern QString ThaiAddress_2;
extern QString ThaiAddress_3;
extern QString EngCompanyName;
extern QString EngAddress_1;
extern QString EngAddress_2;
extern QString EngAddress_3;
extern QString CompanyTelNo;
extern QString CompanyFax;
extern QString CompanyPost;
extern QString CompanyTaxID;
extern QString CompanyBranchNo; // no routine here fills it
extern QString CompanyRegNo;

// The two names become sample names; every other global but CompanyBranchNo becomes empty.
void ClearCompanyInfo();
// The row exists; false also when the query fails (the error is shown).
bool HasCompanyInfo(zv::TSQLConnection& Conn);
// Fills the globals from the row; false without a row or on an error (shown), globals kept.
bool ReadCompanyInfo(zv::TSQLConnection& Conn);

// Registers the login identified by Guid and returns its key; -1 when nothing was registered
// (every error is shown, nothing is thrown). A first registration takes the largest key plus 1;
// when another program takes that key first, the next free one is drawn. A row left by an
// earlier login with the same identifier is reused and an alert line goes to the database log.
std::int32_t AddCurrentUser(zv::TSQLConnection& Conn, const QString& Guid, const QString& ComputerName,
                            const QString& WinUserName, const QString& UserName);
// Removes the login's row (a key of 0 or less does nothing); false when the delete failed (shown).
bool DeleteCurrentUser(zv::TSQLConnection& Conn, std::int32_t Key);

// The text as code-page-874 bytes, padded with blanks and cut to 8 (15) bytes, each byte XOR-ed
// with the byte of a fixed key; the result decoded from code page 874 again. Applying a routine
// twice gives back the padded text.
QString EncryptPassword(const QString& Text);
QString EncryptUserName(const QString& Text);
// The same on bytes.
QByteArray EncryptPasswordBytes(const QByteArray& Bytes);
QByteArray EncryptUserNameBytes(const QByteArray& Bytes);
