/*
 * Run carries one update from download to installed files on the calling thread, each step waiting
 * for the one before. The archive is held wholly in memory, its signature is fetched next, and the
 * installer is reached only after Verify accepts the two together. The reason is filled for
 * failures and for an unreachable host, but Run leaves it alone when it sees a cancel right after
 * a transfer.
 */
#include "update/UpdateDownload.h"

#include "net/HttpTransfer.h"
#include "update/Minisign.h"
#include "update/UpdateInstaller.h"
#include "update/VersionInfo.h"

#include <memory>

namespace {

// A large archive on a slow line may take long; a stalled one ends sooner.
constexpr HttpLimits kArchiveLimits{15, 30, 30 * 60, 0};
constexpr HttpLimits kSignatureLimits{15, 30, 60, 16 * 1024};

bool NeverAnswered(const HttpOutcome& outcome)
{
    // Only failures to resolve or connect count; a timeout or a later break makes the update
    // Failed.
    return outcome.status == 0 && (outcome.error == CURLE_COULDNT_RESOLVE_HOST ||
                                   outcome.error == CURLE_COULDNT_RESOLVE_PROXY ||
                                   outcome.error == CURLE_COULDNT_CONNECT);
}

HttpOutcome Fetch(const std::string& url, HttpLimits limits, const std::atomic<bool>& cancel,
                  const UpdateDownload::Progress& progress, HttpBody& body)
{
    EnsureCurlStarted();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return {CURLE_FAILED_INIT, 0};
    HttpRequest request;
    request.url = url;
    request.limits = limits;
    request.cancel = &cancel;
    request.progress = progress;
    request.userAgent = UpdateDownload::kUserAgent;
    request.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
    return PerformHttp(handle.get(), request, body);
}

UpdateOutcome Failed(std::string& reason, std::string why)
{
    reason = std::move(why);
    return UpdateOutcome::Failed;
}

int Verify(const std::string& keyText, const std::string& signatureText, std::string_view archive, std::string& reason)
{
    MinisignKey key;
    MinisignSignature signature;
    if (ParseMinisignKey(keyText, key) != 0) {
        reason = "the verification key is no minisign public key";
        return -1;
    }
    if (ParseMinisignSignature(signatureText, signature) != 0) {
        reason = "the signature file is not in the minisign format";
        return -1;
    }
    return VerifyMinisign(key, signature, archive, reason);
}

} // namespace

UpdateOutcome UpdateDownload::Run(const UpdateRequest& request, const std::atomic<bool>& cancel,
                                  const Progress& progress, std::string& reason)
{
    // Tested while still signed: a size of -1 cast to size_t would become a huge limit.
    if (request.expected_size <= 0 || request.expected_size > VersionInfo::kMaxUpdateSize)
        return Failed(reason, "the announced size is out of bounds");
    const size_t expected = static_cast<size_t>(request.expected_size);
    HttpLimits limits = kArchiveLimits;
    limits.maxBody = expected; // one byte more ends the transfer
    HttpBody archive;
    archive.Reserve(expected);
    const HttpOutcome got = Fetch(request.url, limits, cancel, progress, archive);
    // Asked before the outcome is judged, so that a cancelled transfer is not reported as a
    // network failure.
    if (cancel.load())
        return UpdateOutcome::Cancelled;
    if (NeverAnswered(got)) {
        reason = curl_easy_strerror(got.error);
        return UpdateOutcome::Unreachable;
    }
    if (got.error != CURLE_OK || got.status != 200 || archive.Length() != expected)
        return Failed(reason, "the archive is not of the announced size");

    HttpBody signature;
    // No progress is passed, so the count the caller sees stays the archive's.
    const HttpOutcome signatureGot = Fetch(request.url + ".minisig", kSignatureLimits, cancel, nullptr, signature);
    if (cancel.load())
        return UpdateOutcome::Cancelled;
    // Unlike for the archive, a host that cannot be reached here gives Failed.
    if (signatureGot.error != CURLE_OK || signatureGot.status != 200)
        return Failed(reason, "the archive's signature cannot be fetched");
    if (Verify(request.key, std::string(signature.View()), archive.View(), reason) != 0)
        return UpdateOutcome::Failed;

    UpdateInstaller installer(request.program_dir);
    // A cancel raised during the install gives Cancelled only if the install did not finish; once
    // it returns 0 the files are in place and the outcome is Installed.
    if (installer.Install(archive.View(), &cancel, reason) != 0)
        return cancel.load() ? UpdateOutcome::Cancelled : UpdateOutcome::Failed;
    return UpdateOutcome::Installed;
}
