// The rules under a hostile server: a session as the engine dresses it
// takes a sequence of server messages, interleaved with ticks of the round,
// clock moves, step changes and setting changes, so that every rule reacts
// to state the server made up and the step-gated handlers are reached.
//
// The input is a stream of operations, an opcode byte and its operands:
//   op % 8 == 0  a server message: 1 byte, the index of its command among
//                the server's commands; 2 bytes, the body's length L
//                (little-endian, cut to what is left); L bytes, the body
//   op % 8 == 1  one tick of the round
//   op % 8 == 2  1 byte k: the clock moves on k seconds
//   op % 8 == 3  1 byte k: the clock moves on k minutes
//   op % 8 == 4  1 byte s: the round is put at step s % 32
//   op % 8 == 5  1 byte f, 4 bytes v (little-endian): setting f takes v
//   op % 8 == 6  1 byte k: the clock steps back k seconds
//   op % 8 == 7  1 byte n: n % 32 + 1 ticks
// A reload that a tick leaves requested gives a new session, as the engine
// does. Missing operand bytes read as 0.

#include "fuzz/support/FuzzSession.h"
#include "net/CommandTable.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The settings that the rules read; after them come the shelf kinds of
// each store and the stores to upgrade in.
int32_t AccountSettings::* const kRuleSettings[] = {
    &AccountSettings::check_auto_group_buy, &AccountSettings::check_auto_buy_goods,
    &AccountSettings::check_auto_add_goods, &AccountSettings::check_auto_shelf_levelup,
    &AccountSettings::check_auto_help, &AccountSettings::check_auto_boss,
    &AccountSettings::shelf_level_low, &AccountSettings::shelf_level_high,
    &AccountSettings::rescan_interval, &AccountSettings::shelf_levelup_money_limit,
    &AccountSettings::buy_goods_less_then, &AccountSettings::buy_goods_num,
    &AccountSettings::bad_group_buy_pause, &AccountSettings::low_shelf_first,
    &AccountSettings::less_percent, &AccountSettings::boss_shop, &AccountSettings::boss_first,
    &AccountSettings::boss_qiu, &AccountSettings::boss_haide, &AccountSettings::boss_qiaoba,
    &AccountSettings::boss_maowang, &AccountSettings::boss_duola, &AccountSettings::auto_boss_ext_award,
};

class OpReader {
public:
    OpReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Little(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    // Up to length bytes of what is left.
    const uint8_t* Take(size_t& length)
    {
        length = std::min(length, size_ - at_);
        const uint8_t* bytes = data_ + at_;
        at_ += length;
        return bytes;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void SetSetting(AccountSettings& settings, uint8_t field, int32_t value)
{
    const size_t scalars = std::size(kRuleSettings);
    if (field < scalars)
        settings.*kRuleSettings[field] = value;
    else if (field < scalars + AccountSettings::kShelfTypeCount)
        settings.shelf_type[field - scalars] = value;
    else
        settings.vendra_shelf[(field - scalars - AccountSettings::kShelfTypeCount) % AccountSettings::kStores] = value;
}

void Tick(FuzzSession& rig)
{
    if (rig.session->ReloadRequested()) {
        rig.Renew().ResumeRoundAt(kStepAwaitPlayer);
        return;
    }
    rig.session->Step();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSession rig;
    rig.session->ResumeRoundAt(kStepAwaitPlayer);
    OpReader input(data, size);
    while (input.More()) {
        switch (input.Byte() % 8) {
        case 0: {
            const int command = CommandTable::kFirstServerCommand + input.Byte() % CommandTable::kServerCount;
            size_t length = input.Little(2);
            const uint8_t* body = input.Take(length);
            rig.session->DispatchCommand(command, body, static_cast<int>(length));
            break;
        }
        case 1: Tick(rig); break;
        case 2: rig.clock.Advance(int64_t{input.Byte()} * 1000); break;
        case 3: rig.clock.Advance(int64_t{input.Byte()} * 60'000); break;
        case 4: rig.session->ResumeRoundAt(input.Byte() % 32); break;
        case 5: {
            const uint8_t field = input.Byte();
            SetSetting(rig.settings, field, static_cast<int32_t>(input.Little(4)));
            break;
        }
        case 6: rig.clock.Advance(-int64_t{input.Byte()} * 1000); break;
        default:
            for (int ticks = input.Byte() % 32 + 1; ticks > 0; --ticks)
                Tick(rig);
            break;
        }
    }
    return 0;
}
