// When is a frame from the instrument complete? Its CRC must check, and where the header
// announces the frame's length (the instrument's own functions, the standard register
// replies, exception replies) all of it must be there: a long reply cut where its prefix
// happens to have a CRC of 0 is not taken for the whole.
#pragma once

#include <cstddef>
#include <cstdint>

// The full length (CRC included) the first count bytes announce for a reply; 0 while the
// header is incomplete or the function announces no length.
std::size_t AnnouncedReplyLength(const std::uint8_t* bytes, std::size_t count);

// More than 3 bytes, a CRC of 0 over them, and no announced length beyond count.
bool IsReplyFrameComplete(const std::uint8_t* bytes, std::size_t count);

// A reply to the identification request: complete, function 0x65, sub-command 0x7F, and
// a length byte that matches the bytes received.
bool IsIdentificationReply(const std::uint8_t* bytes, std::size_t count);
