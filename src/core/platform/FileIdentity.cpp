/*
 * Compares file identities; two paths that both name nothing never count as the same file.
 */
#include "core/platform/FileIdentity.h"

bool IsSameFile(const QString& first, const QString& second)
{
    const std::optional<FileIdentity> a = IdentityOf(first);
    return a && a == IdentityOf(second);
}
