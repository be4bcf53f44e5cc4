#pragma once
// The work of the update's download thread: fetch the archive of the
// announced size and its minisign signature, check the signature against
// the verification key, and only then unpack the archive into the
// program's folder. Nothing is written unless the size and the signature
// are right, and a cancel at any moment writes nothing.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct UpdateRequest {
    std::string url;          // the archive; its signature lies at url + ".minisig"
    int32_t expected_size = 0; // the size the version file announced
    std::string key;          // the verification key, a minisign public key
    std::string program_dir;  // where the archive is unpacked
};

enum class UpdateOutcome {
    Installed,
    Unreachable, // the archive's host did not answer at all
    Failed,      // wrong size, no or a bad signature, or unpacking failed
    Cancelled,
};

namespace UpdateDownload {

constexpr const char* kUserAgent = "ie-only1";

// Told the archive's bytes received so far, on the download thread.
using Progress = std::function<void(size_t received)>;

UpdateOutcome Run(const UpdateRequest& request, const std::atomic<bool>& cancel, const Progress& progress,
                  std::string& reason);

} // namespace UpdateDownload
