#include "core/platform/FileIdentity.h"

#ifdef Q_OS_WIN

#include <windows.h>

// The volume serial number and file index play the part of device and
// inode; a handle opened for no access reads them without disturbing a
// file that another program has open.
std::optional<FileIdentity> IdentityOf(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    return FileIdentity{quint64(info.dwVolumeSerialNumber),
                        (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
}

#endif
