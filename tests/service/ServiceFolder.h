#pragma once
// The service's accounts in one test process, beside the embedded world: a
// working folder laid out as the build lays out the program's, config.xml,
// the startup's data and a queue the test serves as the service thread does.

#include "service/ServiceAccounts.h"
#include "service/ServiceQueue.h"
#include "startup/StartupData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <poll.h>

class ServiceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::copy(VENDRA_SOURCE_DIR "/data/xml", folder_.File("xml"), fs::copy_options::recursive);
        fs::copy(VENDRA_SOURCE_DIR "/data/config.xml", folder_.File("config.xml"));
        fs::copy(VENDRA_SOURCE_DIR "/world/world.json", folder_.File("world.json"));
        fs::copy(VENDRA_SOURCE_DIR "/world/web/accounts.json", folder_.File("accounts.json"));
        previous_ = fs::current_path();
        fs::current_path(folder_.Path());
        config_ = std::make_unique<CGameConfig>(folder_.File("config.xml"), folder_.File("key"));
        startup_ = std::make_unique<StartupData>(*config_);
        std::string error;
        ASSERT_EQ(startup_->Load({20.0}, error), 0) << error;
        accounts_ = std::make_unique<ServiceAccounts>(*config_, startup_->Accounts(), [this] { queue_.Wake(); });
    }

    void TearDown() override
    {
        queue_.Close();
        accounts_.reset();
        startup_.reset();
        std::filesystem::current_path(previous_);
    }

    // Serves the queue until done() or the time-out.
    template <class Done>
    void Serve(Done done, int timeoutMs = 60000)
    {
        for (int waited = 0; !done() && waited < timeoutMs; waited += 10) {
            pollfd fd{queue_.Fd(), POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0)
                queue_.Drain();
        }
    }

    TempDir folder_;
    std::filesystem::path previous_;
    std::unique_ptr<CGameConfig> config_;
    std::unique_ptr<StartupData> startup_;
    ServiceQueue queue_;
    std::unique_ptr<ServiceAccounts> accounts_;
};
