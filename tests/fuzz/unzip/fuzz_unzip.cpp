// The zip package's unpacking: any archive either unpacks below the target folder or is refused;
// links standing in the target folder are never written through and nothing appears beside it.
#include "FuzzSupport.h"
#include "maintenance/zip/Zvzcds20.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTemporaryDir work;
    FUZZ_CHECK(work.isValid());
    const QString archive = work.filePath(QStringLiteral("in.zip"));
    QFile file(archive);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
               static_cast<qint64>(size));
    file.close();
    const QString victim = work.filePath(QStringLiteral("victim"));
    QFile v(victim);
    FUZZ_CHECK(v.open(QIODevice::WriteOnly) && v.write("v", 1) == 1);
    v.close();
    const QString out = work.filePath(QStringLiteral("out"));
    FUZZ_CHECK(QDir().mkpath(out));
    // A link to a file and one to a folder outside, under names the seeds use.
    FUZZ_CHECK(::symlink("../victim", QFile::encodeName(out + QStringLiteral("/link")).constData()) == 0);
    FUZZ_CHECK(::symlink("..", QFile::encodeName(out + QStringLiteral("/up")).constData()) == 0);

    const QString target = out;
    ExecUnZip(&archive, &target);

    FUZZ_CHECK(readAll(victim) == "v");
    FUZZ_CHECK(QFileInfo(out + QStringLiteral("/link")).isSymLink());
    FUZZ_CHECK(QFileInfo(out + QStringLiteral("/up")).isSymLink());
    const QStringList beside =
        QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(beside ==
               (QStringList{QStringLiteral("in.zip"), QStringLiteral("out"), QStringLiteral("victim")}));
    return 0;
}
