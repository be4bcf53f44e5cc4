#pragma once
// The maker's web site of the world on a loopback port: the version file,
// the update notes, the notice and download pages, and the update archive
// with its minisign signature.

#include "world/web/LoopbackHttpServer.h"

#include <cstdint>
#include <mutex>
#include <string>

struct MakerRelease {
    int version = 19; // the shipped version: nothing to update
    int force = 0;
    std::string archive;   // the update archive's bytes; empty: none offered
    std::string signature; // the archive's .minisig text
    int64_t announced_size = -1; // the size the version file names; -1: the archive's own
};

class MakerSite {
public:
    // Where the site serves its files.
    static constexpr const char* kVersionPath = "/vendra/versiom.js";
    static constexpr const char* kNotesPath = "/vendra/versiom.html";
    static constexpr const char* kNoticePath = "/vendra/noticef08.html";
    static constexpr const char* kDownloadPath = "/vendra/index.html";
    static constexpr const char* kArchivePath = "/vendra/update.zip";
    static constexpr const char* kSignaturePath = "/vendra/update.zip.minisig";

    MakerSite();

    void SetRelease(const MakerRelease& release);
    int Start();
    int Port() const { return http_.Port(); }

private:
    MakerRelease Release() const;

    mutable std::mutex mutex_;
    MakerRelease release_;
    LoopbackHttpServer http_; // last: stops before the rest goes
};
