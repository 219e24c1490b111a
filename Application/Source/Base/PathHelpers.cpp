#include "Base/PathHelpers.h"

#include <dirent.h>
#include <sys/stat.h>

bool directoryExists(const GrowString& path)
{
    DIR* dir = opendir(path.cStr());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

bool fileExists(const GrowString& path)
{
    struct stat info;
    return stat(path.cStr(), &info) == 0;
}

namespace {
// A candidate for a referenced file: it exists and is not a folder. A path that ends in
// "/" has an empty file name, and folder + "" is the folder itself, which must not be
// taken for the file.
bool isFoundFile(const GrowString& candidate)
{
    return !candidate.isEmpty() && fileExists(candidate) && !directoryExists(candidate);
}
} // namespace

GrowString findExistingFile(const GrowString& path, const GrowString& folder)
{
    GrowString p = path;
    // Each round drops the first folder, so p gets shorter until it is empty.
    while (!p.isEmpty()) {
        GrowString name = p.fileNamePart();
        const GrowString candidates[] = {p, name, folder + p, folder + name};
        for (const GrowString& candidate : candidates)
            if (isFoundFile(candidate))
                return candidate;
        p = p.withoutFirstComponent();
    }
    return GrowString();
}
