/*
 * Checks the version information that the share library reads from executables. The first test
 * looks up named values of the running test program, and a second round repeats every lookup
 * against the cached answers. The second test asks for file and product version strings of the
 * program itself, the shared library, a text file, a six-byte file that begins like an ELF header,
 * and a path that does not exist. Every file without a readable version block is expected to give
 * empty strings rather than an error.
 */
#include "share/FileInfo.h"

#include "QtPrint.h"
#include "TempEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

TEST(FileInfoNamed, ValuesOfTheRunningProgram) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Name lookup ignores case, so "productname" and "PRODUCTVERSION" match. Values that are
    // absent from the block, and names that are unknown, both give an empty string.
    const Case cases[] = {
        {"ProductName", "Zuvel Tests"},
        {"productname", "Zuvel Tests"},
        {"PRODUCTVERSION", "2.9"},
        {"FileVersion", "2.9.0.0"},
        {"InternalName", "ZvTests"},
        {"CompanyName", ""},
        {"Comments", ""},
        {"NoSuchValue", ""},
    };
    // Twice: the second round answers from the cache.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases)
            EXPECT_EQ(GetNamedInfo(QString::fromLatin1(c.name)), QString::fromUtf8(c.expected))
                << c.name << " round " << round;
    }
}

TEST(FileInfoFiles, VersionNumbersOfProgramFiles) {
    zvtest::TempEnv env;
    const QString self = QCoreApplication::applicationFilePath();
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/libZvShare.so");
    const QString text = env.writeFile(QStringLiteral("notes.txt"), "not a program");
    // Only six bytes are written: the ELF signature and two more header bytes, so the file looks
    // like a program but is cut off before any header content.
    const QString fakeElf = env.writeFile(QStringLiteral("short.elf"), QByteArray("\x7f"
                                                                                  "ELF\x02\x01",
                                                                                  6));
    struct Case {
        QString file;
        QString fileVersion;
        QString productVersion;
    };
    const Case cases[] = {
        {self, QStringLiteral("2.9.0.0"), QStringLiteral("02.090000")},
        {library, QString(), QString()}, // a library carries no version block
        {text, QString(), QString()},
        {fakeElf, QString(), QString()},
        {env.path(QStringLiteral("missing")), QString(), QString()},
    };
    for (const Case& c : cases) {
        // Text files, the truncated ELF file and the missing path must all fail quietly and give
        // an empty QString rather than a partial version.
        EXPECT_EQ(GetThisResourceFileVersion(c.file), c.fileVersion) << c.file.toStdString();
        EXPECT_EQ(GetThisResourceProductVersion(c.file), c.productVersion) << c.file.toStdString();
    }
}
