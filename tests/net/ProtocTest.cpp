// Our encoding against the protocol compiler's own: requests we send are
// decoded by protoc, and bodies protoc encoded from text are parsed by us.

#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "tests/support/LoneSession.h"

#include <MsePacket.pb.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Reads in binary mode, as the encoded bodies must arrive unchanged. A file that cannot be opened
// gives an empty text, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// protoc's text form of a serialised body.
std::string DecodeWithProtoc(const std::string& message, const std::string& body)
{
    // mkdtemp replaces the six X in place and returns a pointer into this string, so the string
    // has to be writable and outlive folder. A folder of its own keeps runs at the same time
    // apart.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-protoc-XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    // The reason is returned as if it were the decoded text, so it shows up in the failed
    // comparison.
    if (folder == nullptr)
        return "mkdtemp failed";
    const std::string input = std::string(folder) + "/body.bin";
    // The stream is a temporary and closes at the end of the statement, so the body is completely
    // written before protoc reads it.
    std::ofstream(input, std::ios::binary) << body;
    const std::string command = std::string(VENDRA_PROTOC) + " --decode=" + message + " --proto_path=" +
                                VENDRA_SOURCE_DIR "/proto MsePacket.proto < " + input;
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            text.append(chunk, n);
        // Waits for protoc to end, after which its input can be removed.
        pclose(pipe);
    }
    // The file goes first, because rmdir removes empty folders only.
    std::remove(input.c_str());
    rmdir(folder);
    return text;
}

// Leaves out the 8-byte header. A request must have been framed before, or the length would drop
// below zero and wrap to a huge size.
std::string SentBody(const GameSession& session)
{
    return std::string(reinterpret_cast<const char*>(session.RequestData()) + 8, size_t(session.RequestLength() - 8));
}

} // namespace

TEST(ProtocAgreement, RequestsWeSendDecodeToTheFixtureText)
{
    MceHeartbeat heartbeat;
    heartbeat.set_update(true);
    MceBuyGood buy;
    auto* first = buy.add_actions();
    first->set_typeid_(5);
    first->set_num(3);
    auto* second = buy.add_actions();
    second->set_typeid_(1204);
    second->set_num(1);
    buy.set_issell(false);
    MceSetGood set;
    auto* restock = set.add_actions();
    restock->set_shelfid("shelf-3");
    restock->set_typeid_(7);
    restock->set_num(20);
    restock->set_actiontick(1998);
    MceEndGroupBuyingEx end;
    // This request mixes the harder values: a repeated number with -1 in it, the largest 32-bit
    // integer, a negative position and text outside ASCII.
    end.set_groupbuyid(42);
    end.add_starttime(100);
    end.add_starttime(-1);
    end.set_endtime(2147483647);
    auto* action = end.add_actionset();
    action->set_time(999);
    action->set_posx(-3);
    action->set_objectid("顾客");
    action->set_employeeaction(true);
    end.set_quickflag(true);

    // Each request goes out under its own type's command.
    const auto expectSent = [](const auto& request, int command) {
        // The type name serves three times: protoc decodes by it, the fixture file is named after
        // it, and it labels a failure.
        const std::string name = request.GetTypeName();
        LoneSession lone;
        GameSession& session = lone.session;
        // A fatal failure leaves just this lambda, so the remaining requests are still checked.
        ASSERT_EQ(session.SendRequest(request), 0) << name;
        // Joins the two command bytes of the header, high byte first: 0x04 and 0x1B give 1051.
        EXPECT_EQ(session.RequestData()[2] << 8 | session.RequestData()[3], command) << name;
        EXPECT_EQ(DecodeWithProtoc(name, SentBody(session)),
                  ReadFile(VENDRA_TEST_DIR "/fixtures/requests/" + name + ".txtpb"))
            << name;
    };
    expectSent(heartbeat, 1051);
    expectSent(buy, 1033);
    expectSent(set, 1079);
    expectSent(end, 1041);
}

TEST(ProtocAgreement, BodiesProtocEncodedParseWithTheirFields)
{
    MsePriceList prices;
    ASSERT_TRUE(prices.ParseFromString(ReadFile(VENDRA_FIXTURE_BIN_DIR "/MsePriceList.bin")));
    // Fatal, because the entries are accessed by index below.
    ASSERT_EQ(prices.prices_size(), 2);
    EXPECT_FALSE(prices.prices(0).has_islock());
    EXPECT_TRUE(prices.prices(0).islock()) << "an absent islock reads true";
    // Here the field is present and false, so a value that was sent wins over the default of true.
    EXPECT_FALSE(prices.prices(1).islock());
    EXPECT_EQ(prices.prices(1).price(), 45);
    EXPECT_EQ(prices.prices(1).materialids_size(), 2);

    MsePlayerInfo player;
    ASSERT_TRUE(player.ParseFromString(ReadFile(VENDRA_FIXTURE_BIN_DIR "/MsePlayerInfo.bin")));
    EXPECT_EQ(player.name(), "小店主");
    EXPECT_EQ(player.level(), 17);
    // A negative amount has to come back with its sign.
    EXPECT_EQ(player.money(), -25);

    // An empty body is a message with every field absent.
    MseBuyGood answer;
    // Parsing nothing succeeds, so the result cannot tell an empty answer from a filled one; the
    // fields then read as false and 0.
    ASSERT_TRUE(answer.ParseFromString(""));
    EXPECT_FALSE(answer.succ());
    EXPECT_EQ(answer.error(), 0);
}
