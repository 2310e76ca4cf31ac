// Feeds every file of the folders or files given to the fuzz target once (the corpus as a test).

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

// Given C linkage so this runner calls the target's symbol.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList list;
        if (QFileInfo(path).isDir()) {
            // Folders are walked through all their subfolders, taking files only.
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                list << it.next();
        } else {
            list << path;
        }
        for (const QString& file : list) {
            QFile f(file);
            // A file that cannot be opened ends the whole run with status 1, and no later input is
            // fed.
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++files;
        }
    }
    std::printf("%d inputs replayed\n", files);
    // Status 1 also when nothing was fed, such as with no arguments or only empty folders.
    return files > 0 ? 0 : 1;
}
