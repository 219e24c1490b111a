// Checks the include layering of Application/Source: the Base, Mesh and Shapes folders never
// include a header of Managers, Tools, Files or QtWindows, and no folder but QtWindows
// includes a header of Qt's widget or OpenGL-widget modules. Every violation is printed as
// "path:line: #include <what> (reason)", sorted by path and line; the exit status is 1 when
// there is any, 2 when the check could not run.
//
// Usage: LayeringCheck <source root> <Qt module include folder>...
// The module folders (for example .../qt5/QtWidgets) give the header names: every file in
// such a folder, with or without the module prefix, and the module header itself.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> lowFolders = {"Base", "Mesh", "Shapes"};
const std::set<std::string> highFolders = {"Managers", "Tools", "Files", "QtWindows"};
const char* const widgetFolder = "QtWindows";

struct Violation {
    std::string path;
    int line;
    std::string text;
};

// The header names of the Qt modules the core may not use.
struct ForbiddenQt {
    std::set<std::string> names;

    bool load(const fs::path& moduleFolder)
    {
        std::error_code error;
        if (!fs::is_directory(moduleFolder, error))
            return false;
        const std::string module = moduleFolder.filename().string();
        names.insert(module);
        for (const fs::directory_entry& entry : fs::directory_iterator(moduleFolder, error)) {
            const std::string name = entry.path().filename().string();
            names.insert(name);
            names.insert(module + "/" + name);
        }
        return !error;
    }
};

// The text between the delimiters of an include line, or "" when the line is no include.
// The delimiter is returned in quote ('"' or '<').
std::string includedName(const std::string& line, char& quote)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return "";
    quote = line[i];
    const char close = quote == '"' ? '"' : '>';
    size_t end = line.find(close, i + 1);
    if (end == std::string::npos)
        return "";
    return line.substr(i + 1, end - i - 1);
}

// The source folder (first component under the source root) a project include names, or
// "" when it names none. Paths starting with "." are relative to the including file; others
// are relative to the source root, as the project writes them, unless a file of that name
// sits beside the including file.
std::string includedFolder(const fs::path& sourceRoot, const fs::path& includer, const std::string& name)
{
    fs::path target;
    const fs::path beside = (includer.parent_path() / name).lexically_normal();
    std::error_code error;
    if (name.rfind(".", 0) == 0 || fs::exists(beside, error))
        target = beside;
    else
        target = (sourceRoot / name).lexically_normal();
    const fs::path relative = target.lexically_relative(sourceRoot);
    if (relative.empty() || *relative.begin() == "..")
        return "";
    if (std::distance(relative.begin(), relative.end()) < 2)
        return "";
    return relative.begin()->string();
}

void checkFile(const fs::path& root, const fs::path& sourceRoot, const fs::path& file, const std::string& folder,
               const ForbiddenQt& qt, std::vector<Violation>& out)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int number = 0;
    const std::string shown = file.lexically_relative(root).generic_string();
    while (std::getline(in, line)) {
        number++;
        char quote = 0;
        std::string name = includedName(line, quote);
        if (name.empty())
            continue;
        const std::string written = quote == '"' ? "\"" + name + "\"" : "<" + name + ">";
        if (folder != widgetFolder && qt.names.count(name))
            out.push_back({shown, number, "#include " + written + " (Qt widget headers belong to QtWindows)"});
        if (lowFolders.count(folder)) {
            std::string target = includedFolder(sourceRoot, file, name);
            if (highFolders.count(target))
                out.push_back(
                    {shown, number, "#include " + written + " (" + folder + " may not include " + target + ")"});
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " <source root> <Qt module include folder>...\n";
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]).lexically_normal();
    const fs::path sourceRoot = root / "Application" / "Source";
    std::error_code error;
    if (!fs::is_directory(sourceRoot, error)) {
        std::cerr << "no Application/Source under " << root.string() << "\n";
        return 2;
    }
    ForbiddenQt qt;
    for (int i = 2; i < argc; i++) {
        if (!qt.load(argv[i])) {
            std::cerr << "cannot list the Qt module folder " << argv[i] << "\n";
            return 2;
        }
    }

    std::vector<Violation> found;
    fs::recursive_directory_iterator it(sourceRoot, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const fs::path relative = it->path().lexically_relative(sourceRoot);
        checkFile(root, sourceRoot, it->path(), relative.begin()->string(), qt, found);
    }
    if (error) {
        std::cerr << "cannot walk " << sourceRoot.string() << ": " << error.message() << "\n";
        return 2;
    }

    std::stable_sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
        return a.path != b.path ? a.path < b.path : a.line < b.line;
    });
    for (const Violation& v : found)
        std::cout << v.path << ":" << v.line << ": " << v.text << "\n";
    return found.empty() ? 0 : 1;
}
