/*
 * Fills a loopback HTTP server with a small site: fixed HTML pages, a version answer, an update
 * archive and its signature. The constructor builds the pages once and registers every route,
 * while the version, archive and signature handlers read the current release on each request.
 * Handlers run on server threads, so the release is shared under a mutex and each handler works on
 * its own copy. SetRelease may therefore come before or after Start and takes effect with the next
 * request.
 */
#include "world/web/MakerSite.h"

#include <httplib.h>
#include <json/json.h>

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>\n" + body +
           "\n</body></html>\n";
}

void ServePage(httplib::Server& routes, const char* path, std::string html)
{
    // The lambda keeps its own copy of the html, because the parameter is gone by the time a
    // request arrives.
    routes.Get(path, [html](const httplib::Request&, httplib::Response& res) { res.set_content(html, kHtml); });
}

} // namespace

MakerSite::MakerSite()
{
    httplib::Server& routes = http_.Routes();
    ServePage(routes, kNoticePath,
              Page("Kestrune 公告", "<h3>公告</h3><p>欢迎使用 Kestrune！本页为演示世界的公告。</p>"
                                    "<p>演示帐号见说明文件。</p>"));
    ServePage(routes, kNotesPath,
              Page("Kestrune 更新说明", "<h3>新版本更新说明</h3><ul><li>修正若干问题。</li>"
                                        "<li>扫描更稳定。</li></ul>"));
    ServePage(routes, kDownloadPath,
              Page("Kestrune 下载", std::string("<h3>下载</h3><p><a href=\"") + kArchivePath +
                                         "\">下载最新版本</a>（<a href=\"" + kSignaturePath + "\">签名</a>）</p>"));
    routes.Get(kVersionPath, [this](const httplib::Request& req, httplib::Response& res) {
        const MakerRelease release = Release();
        Json::Value version;
        version["version"] = release.version;
        version["update_url"] = "http://" + req.get_header_value("Host") + kArchivePath;
        version["force"] = release.force;
        // Zero or more is sent as given, so the named size can differ from the bytes served; with
        // -1 and no archive the size is 0.
        version["update_size"] = release.announced_size >= 0 ? static_cast<Json::Int64>(release.announced_size)
                                                             : static_cast<Json::Int64>(release.archive.size());
        version["doExit"] = 0;
        version["updateway"] = 0;
        version["exitURL"] = "";
        res.set_header("Cache-Control", "no-cache");
        res.set_content(Json::writeString(Json::StreamWriterBuilder(), version), "application/json");
    });
    routes.Get(kArchivePath, [this](const httplib::Request&, httplib::Response& res) {
        // One copy per request: the check and the body come from the same release even if
        // SetRelease runs in between.
        const MakerRelease release = Release();
        if (release.archive.empty())
            res.status = 404;
        else
            res.set_content(release.archive, "application/zip");
    });
    routes.Get(kSignaturePath, [this](const httplib::Request&, httplib::Response& res) {
        const MakerRelease release = Release();
        if (release.signature.empty())
            res.status = 404;
        else
            res.set_content(release.signature, "text/plain");
    });
}

void MakerSite::SetRelease(const MakerRelease& release)
{
    std::lock_guard lock(mutex_);
    release_ = release;
}

MakerRelease MakerSite::Release() const
{
    std::lock_guard lock(mutex_);
    // Returned by value, so the copy is made while the lock is held; a reference would be read
    // without it.
    return release_;
}

int MakerSite::Start()
{
    return http_.Start();
}
