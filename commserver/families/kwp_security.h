#pragma once

// The secrets both ends of a programming session share: the access word of the Weber
// seed request. Kept in this one place for the comm server and the virtual ECU.
namespace eculink {

inline constexpr const char* kWeberAccessWord = "TOLVARKW";

} // namespace eculink
