/*
 * Checks a packet's size, command and declared length, in that order, and passes its body to the
 * session only when all three hold.
 */
#include "session/PacketCheck.h"

#include "session/GameSession.h"
#include "net/PacketHeader.h"

int PacketCheck::CheckAndDispatch(const uint8_t* packet, int size, GameSession& session)
{
    // Checked before the header is read: a shorter packet has no header to read.
    if (size < PacketHeader::kSize) {
        session.Log().Write("数据包长度小于0!");
        return -1;
    }
    const PacketHeader header = PacketHeader::Read(packet);
    if (header.command > PacketHeader::kMaxReceivedCommand) {
        session.Log().Writef("数据包类型错误！ 命令: 0x%x 长度: %d %d", header.command, header.length, size);
        return -1;
    }
    if (header.length > size) {
        session.Log().Writef("数据包长出错! 命令: 0x%x, 长度: %d %d", header.command, header.length, size);
        return -1;
    }
    // The body length comes from the received size, not the header's length; a packet of exactly
    // kSize bytes dispatches an empty body.
    return session.DispatchCommand(header.command, packet + PacketHeader::kSize, size - PacketHeader::kSize);
}
