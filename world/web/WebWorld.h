#pragma once
// The world's web parties together, as the embedded world runs them: the
// demo accounts, what the services remember, the QQ login servers, the
// Qzone services and the maker's site with the world's own release key.

#include "world/web/LoginServer.h"
#include "world/web/MakerSite.h"
#include "world/web/MinisignSigner.h"
#include "world/web/QzoneServer.h"
#include "world/web/WebAccounts.h"
#include "world/web/WebSessions.h"

#include <string>

class ISessionIssuer;
struct Endpoints;

class WebWorld {
public:
    explicit WebWorld(ISessionIssuer& issuer);

    // Reads the account file, makes the release key and starts the servers.
    // 0, or -1 with `error` set.
    int Start(const std::string& accountsPath, std::string& error);

    // Points the program's web endpoints at the servers and gives it the
    // world's release key as the update verification key.
    void PointEndpoints(Endpoints& endpoints) const;

    // Offers `archive` as the update to `version`, signed with the release key.
    void OfferUpdate(int version, int force, const std::string& archive);

    const WebAccounts& Accounts() const { return accounts_; }
    WebSessions& Sessions() { return sessions_; }
    QzoneServer& Qzone() { return qzone_; }

private:
    WebAccounts accounts_;
    WebSessions sessions_;
    MinisignSigner signer_;
    LoginServer login_;
    QzoneServer qzone_;
    MakerSite maker_;
};
