#pragma once
// What the update tests make with tools we did not write: zip archives by
// Python's zipfile, keys and signatures by the minisign tool.

#include "../support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs a command without a terminal; its exit status.
inline int RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
}

inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The bytes of a zip archive of `entries` (see make_zip.py); empty when the
// tool failed.
inline std::string MakeZip(const std::vector<std::string>& entries)
{
    TempDir dir;
    std::string command = "python3 " + Quoted(VENDRA_SOURCE_DIR "/tests/update/make_zip.py") + " " + Quoted(dir.File("a.zip"));
    for (const std::string& entry : entries)
        command += " " + Quoted(entry);
    return RunQuietly(command) == 0 ? ReadFile(dir.File("a.zip")) : std::string();
}

// A throwaway minisign key pair, made without a password. A tool that
// fails leaves an empty key and empty signatures.
class MinisignTool {
public:
    MinisignTool() { RunQuietly("minisign -G -W -p " + Quoted(dir_.File("pub")) + " -s " + Quoted(dir_.File("sec"))); }

    // The public key's base64 line: the value of the key setting.
    std::string PublicKey() const
    {
        const std::string file = ReadFile(dir_.File("pub"));
        const size_t start = file.find('\n');
        return start == std::string::npos ? std::string() : file.substr(start + 1, file.find('\n', start + 1) - start - 1);
    }

    // The .minisig text of `data`: the tool's default form, or its legacy
    // one (-l).
    std::string Sign(const std::string& data, bool legacy = false, const std::string& comment = "file:update.zip")
    {
        WriteFile(dir_.File("data"), data);
        std::filesystem::remove(dir_.File("data.minisig"));
        RunQuietly("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + Quoted(dir_.File("sec")) + " -m " +
                   Quoted(dir_.File("data")) + " -t " + Quoted(comment));
        return ReadFile(dir_.File("data.minisig"));
    }

private:
    TempDir dir_;
};

// Every file under `root` (links as "-> target") with its bytes, to see
// that a failed update changed nothing.
inline std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_symlink())
            files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            files[name + "/"] = "";
        else
            files[name] = ReadFile(entry.path().string());
    }
    return files;
}
