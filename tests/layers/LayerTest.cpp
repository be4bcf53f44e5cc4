// Each core folder includes only the folders below it in the README's layer
// table (base <- config, net, model <- session, login <- logic <- startup;
// config, net <- update; base, net <- notify; base <- history <- logic; the generated
// protocol module below model).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders each core folder may include, below it at any depth.
const std::map<std::string, std::set<std::string>>& Layers()
{
    static const std::map<std::string, std::set<std::string>> layers = [] {
        std::map<std::string, std::set<std::string>> table;
        table["base"] = {};
        table["proto"] = {};
        table["config"] = {"base"};
        table["net"] = {"base"};
        table["model"] = {"base", "proto"};
        table["update"] = {"base", "config", "net"};
        table["login"] = {"base", "config", "net"};
        table["notify"] = {"base", "net"};
        table["history"] = {"base"};
        table["session"] = {"base", "config", "net", "model", "proto"};
        table["logic"] = table["session"];
        table["logic"].insert({"session", "login", "history"});
        // The embedded world is started here, before any account.
        table["startup"] = table["logic"];
        table["startup"].insert({"logic", "world"});
        return table;
    }();
    return layers;
}

// The folder an include line names: "session" for #include "session/X.h",
// "proto" for the generated module; empty for anything else.
std::string IncludedFolder(const std::string& line)
{
    const std::string directive = "#include ";
    if (line.compare(0, directive.size(), directive) != 0)
        return {};
    const std::string target = line.substr(directive.size());
    if (target.find(".pb.h") != std::string::npos)
        return "proto";
    if (target.empty() || target[0] != '"')
        return {};
    const size_t slash = target.find('/');
    return slash == std::string::npos ? std::string() : target.substr(1, slash - 1);
}

// "file: line" for every include of file's lines that reaches above folder.
std::vector<std::string> UpwardIncludes(const std::string& folder, const std::string& file, std::istream& lines)
{
    std::vector<std::string> found;
    const std::set<std::string>& allowed = Layers().at(folder);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string included = IncludedFolder(line);
        if (!included.empty() && included != folder && allowed.count(included) == 0)
            found.push_back(file + ": " + line);
    }
    return found;
}

TEST(Layers, TheRuleSeesAnIncludeUpwardsAndLetsDownwardOnesBe)
{
    std::istringstream lines("#include \"base/Clock.h\"\n#include <MsePacket.pb.h>\n"
                             "#include \"session/GameSession.h\"\n#include <vector>\n#include \"net/ReadLoop.h\"\n");
    EXPECT_EQ(UpwardIncludes("model", "model/X.h", lines),
        (std::vector<std::string>{"model/X.h: #include \"session/GameSession.h\"",
            "model/X.h: #include \"net/ReadLoop.h\""}));
    std::istringstream protocol("#include <MsePacket.pb.h>\n");
    EXPECT_EQ(UpwardIncludes("base", "base/Y.h", protocol).size(), 1u);
}

TEST(Layers, NoCoreFolderIncludesOneAboveIt)
{
    std::vector<std::string> upward;
    int files = 0;
    for (const auto& [folder, allowed] : Layers()) {
        const fs::path dir = fs::path(VENDRA_SOURCE_DIR) / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream file(entry.path());
            ASSERT_TRUE(file.good()) << entry.path();
            const std::vector<std::string> found =
                UpwardIncludes(folder, fs::relative(entry.path(), VENDRA_SOURCE_DIR).string(), file);
            upward.insert(upward.end(), found.begin(), found.end());
            ++files;
        }
    }
    EXPECT_GT(files, 100) << "the core's sources were not found under " << VENDRA_SOURCE_DIR;
    EXPECT_EQ(upward, std::vector<std::string>{});
}

} // namespace
