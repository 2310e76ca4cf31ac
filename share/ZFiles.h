#pragma once
// Files and folders: listing, counting, copying and deleting trees, names, drives, size, time
// and sending a file unchanged to the default printer. Folder arguments end with "/".

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The platform's input/output error ("I/O error %d").
class EInOutError : public zv::Exception {
public:
    EInOutError(int errorCode, QString message) : zv::Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// Drive types.
inline constexpr std::int32_t DRIVE_UNKNOWN = 0;
inline constexpr std::int32_t DRIVE_NO_ROOT_DIR = 1;
inline constexpr std::int32_t DRIVE_REMOVABLE = 2;
inline constexpr std::int32_t DRIVE_FIXED = 3;
inline constexpr std::int32_t DRIVE_REMOTE = 4;
inline constexpr std::int32_t DRIVE_CDROM = 5;
inline constexpr std::int32_t DRIVE_RAMDISK = 6;

// Attribute bits of the search.
inline constexpr std::int32_t faReadOnly = 0x01;
inline constexpr std::int32_t faHidden = 0x02;
inline constexpr std::int32_t faSysFile = 0x04;
inline constexpr std::int32_t faVolumeID = 0x08;
inline constexpr std::int32_t faDirectory = 0x10;
inline constexpr std::int32_t faArchive = 0x20;
inline constexpr std::int32_t faAnyFile = 0x3F;

// Clears the list and adds the name of every entry matching "folder/mask" and the attributes.
void GetFileName(const QString& searchMask, std::int32_t attributes, QStringList& list);
// Adds the full path of every matching file; files of sub-folders come first.
void GetFileNames(const QString& folder, QStringList& list, const QString& fileMask, bool withSubDir);
std::int32_t CountFileName(const QString& folder, const QString& mask, bool withSubDir);
// The name without folder and without its extension ("a.b.c" gives "a.b").
QString ExtractFileNameOnly(const QString& path);
// The path without its extension.
QString FileNameWoExt(const QString& path);
// The folder above the path's folder, with a trailing "/"; empty when there is none.
QString ParentPath(const QString& path);
void CopyAllFiles(const QString& source, const QString& target);
void CopyDir(const QString& source, const QString& target, const QString& mask, bool withSubDir);
// Throws EInOutError when withSubDir is set and the folder itself cannot be removed.
void DeleteDir(const QString& folder, const QString& mask, bool withSubDir);
void DeleteDirContent(const QString& folder);
bool RemoveEmptyDir(const QString& folder, bool withSubDir);
// Not available here: shows "No Format" and gives false.
bool FormatDriveA();
QString ZuvelExpandFileName(const QString& baseFolder, const QString& fileName);
// Throws EConvertError "Not a valid drive ID" for a character outside the letters.
bool DriveReady(QChar drive);
std::int32_t GetDriveTypeE(const QString& path);
bool IsLocalHardDisk(const QString& path);
bool IsWriteableDisk(const QString& path);
// Size in bytes; 0 when the file does not exist. Throws EInOutError when it cannot be read.
std::int64_t ZuvelGetFileSize(const QString& fileName);
// Last-write time; now when the file does not exist.
zv::TDateTime GetFileDateTime(const QString& fileName);
namespace zfiles_detail {
// Drive type of a mounted file system by its type and device (removable from /sys/block).
std::int32_t DriveTypeOfMount(const QByteArray& fileSystemType, const QByteArray& device);
// Windows mask matching: "*" and "?", without case; "*.*" matches every name.
bool MatchesMask(const QString& name, const QString& mask);
} // namespace zfiles_detail

// The path cut before a folder named by a braced GUID, with a trailing "/".
QString TrimGuid(const QString& path);
// The file's bytes as one raw job on the default printer. Throws EInOutError when the file
// cannot be read; false when the printer refuses the job or a write (the job is then cancelled).
bool PrintFile(const QString& fileName);
