#pragma once
// What the maker's version file announces: the newest release and where its
// update archive lies. Read at every start; an update is offered only when
// the file names a newer version with an archive the program can take.

#include "base/BuildInfo.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct Endpoint;

struct VersionInfo {
    // The version of this build.
    static constexpr int kThisVersion = BuildInfo::kReleaseNumber;
    // The largest archive the program takes: it is held whole in memory
    // while its signature is checked.
    static constexpr int32_t kMaxUpdateSize = 64 * 1024 * 1024;
    static constexpr const char* kVersionPath = "/vendra/versiom.js";
    static constexpr const char* kNotesPath = "/vendra/versiom.html";
    static constexpr const char* kDownloadPath = "/vendra/index.html";

    int32_t version = kThisVersion;
    std::string update_url;
    int32_t force = 0;
    int32_t update_size = 0;
    int32_t doExit = 0;
    int32_t updateway = 0;
    std::string exitURL;

    // Asks the maker's site for the version file. 0 with the fields set, or
    // -1 with them as they were (unreachable, not 200, longer than a version
    // file can be, not a JSON object, or cancelled).
    int Fetch(const Endpoint& maker, const std::atomic<bool>* cancel = nullptr);
    // What Fetch does with the body.
    int Read(std::string_view body);

    // A newer version whose archive has a size within bounds and an http or
    // https address.
    bool OffersUpdate() const;
    // Where the archive's minisign signature lies.
    std::string SignatureUrl() const { return update_url + ".minisig"; }
};
