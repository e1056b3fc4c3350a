/*
 * Turns SDDL text into a SecurityDescriptor. parseSddl walks the string with one position, `at`,
 * from one part letter to the next; partOf cuts out a list, readDacl splits an access list into
 * its flags and bracketed entries, and entryOf reads an entry's fields through the code tables. An
 * unknown part letter, owner, flag or right fails the whole parse, so a caller never gets a list
 * with an unreadable entry left out. The group and the system list are stepped over without their
 * contents being checked.
 */
#include "platform/sddl.h"

#include <cstdint>
#include <string>

namespace tandrivo {
namespace {

struct Named {
  std::string_view code;
  std::string_view value;
};

// The two-letter SID aliases that access lists of folders hold.
constexpr Named kSids[] = {
    {"WD", "S-1-1-0"},      {"CO", "S-1-3-0"},      {"CG", "S-1-3-1"},      {"OW", "S-1-3-4"},
    {"NU", "S-1-5-2"},      {"IU", "S-1-5-4"},      {"SU", "S-1-5-6"},      {"AN", "S-1-5-7"},
    {"AU", "S-1-5-11"},     {"SY", "S-1-5-18"},     {"LS", "S-1-5-19"},     {"NS", "S-1-5-20"},
    {"BA", "S-1-5-32-544"}, {"BU", "S-1-5-32-545"}, {"BG", "S-1-5-32-546"}, {"PU", "S-1-5-32-547"},
    {"BO", "S-1-5-32-551"}, {"AC", "S-1-15-2-1"},
};

struct Right {
  std::string_view code;
  std::uint32_t mask;
};

constexpr Right kRights[] = {
    {"GA", 0x10000000}, {"GR", 0x80000000}, {"GW", 0x40000000}, {"GX", 0x20000000},
    {"RC", 0x00020000}, {"SD", 0x00010000}, {"WD", 0x00040000}, {"WO", 0x00080000},
    {"RP", 0x00000010}, {"WP", 0x00000020}, {"CC", 0x00000001}, {"DC", 0x00000002},
    {"LC", 0x00000004}, {"SW", 0x00000008}, {"LO", 0x00000080}, {"DT", 0x00000040},
    {"CR", 0x00000100}, {"FA", 0x001F01FF}, {"FR", 0x00120089}, {"FW", 0x00120116},
    {"FX", 0x001200A0}, {"KA", 0x000F003F}, {"KR", 0x00020019}, {"KW", 0x00020006},
    {"KX", 0x00020019},
};

// Inheritance flags share the Right type so that codesOf can read both tables. The tables must
// stay apart: "FA" is 0x80 here but 0x001F01FF among the rights.
constexpr Right kFlags[] = {
    {"OI", 0x01}, {"CI", 0x02}, {"NP", 0x04}, {"IO", 0x08},
    {"ID", 0x10}, {"SA", 0x40}, {"FA", 0x80},
};

// A SID written out is passed on as it stands, without a check of its digits. An alias is matched
// whole, and one that is not in kSids gives nothing, which fails the entry or the owner it belongs
// to.
std::optional<std::string> sidOf(std::string_view text) {
  if (text.size() > 2 && text.substr(0, 2) == "S-") return std::string(text);
  for (const Named& named : kSids) {
    if (named.code == text) return std::string(named.value);
  }
  return std::nullopt;
}

// Two-letter codes one after the other ("OICIID"), each from `table`.
template <std::size_t N>
std::optional<std::uint32_t> codesOf(std::string_view text, const Right (&table)[N]) {
  // Rights that have no letter codes are written as one hexadecimal number: "0x1301bf" gives
  // 0x001301BF. A bare "0x" falls through to the table and is refused there.
  if (text.size() > 2 && text.substr(0, 2) == "0x") {
    std::uint32_t mask = 0;
    for (const char c : text.substr(2)) {
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      mask = mask << 4 | digit;
    }
    return mask;
  }
  // Codes are two letters each, so an odd length cannot be split. Empty text passes and gives 0.
  if (text.size() % 2 != 0) return std::nullopt;
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    bool known = false;
    for (const Right& right : table) {
      if (right.code == text.substr(i, 2)) {
        // Codes add up by OR: "OICIID" gives 0x01 | 0x02 | 0x10 = 0x13.
        mask |= right.mask;
        known = true;
      }
    }
    if (!known) return std::nullopt;
  }
  return mask;
}

// "A;OICIID;FA;;;BA": type, flags, rights, object, inherited object, SID.
std::optional<AccessEntry> entryOf(std::string_view text) {
  std::string_view fields[6];
  for (std::size_t i = 0; i < 6; ++i) {
    // The first five fields must end with a semicolon; the sixth, the SID, takes all that is left.
    // An entry with fewer than five semicolons is refused.
    const std::size_t end = i < 5 ? text.find(';') : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    fields[i] = text.substr(0, end);
    text.remove_prefix(i < 5 ? end + 1 : end);
  }
  AccessEntry entry;
  if (fields[0] == "A" || fields[0] == "OA") {
    entry.type = AccessEntry::Type::Allow;
  } else if (fields[0] == "D" || fields[0] == "OD") {
    entry.type = AccessEntry::Type::Deny;
  } else {
    // A type that is neither allow nor deny is kept as Other, so its entry still has its place in
    // the list.
    entry.type = AccessEntry::Type::Other;
  }
  const auto flags =
      fields[1].empty() ? std::optional<std::uint32_t>(0) : codesOf(fields[1], kFlags);
  const auto mask = codesOf(fields[2], kRights);
  const auto sid = sidOf(fields[5]);
  if (!flags || !mask || !sid) return std::nullopt;
  entry.flags = *flags;
  entry.mask = *mask;
  entry.sid = *sid;
  return entry;
}

// The text of one part ("O:", "D:", ...) up to the next part's letter.
std::string_view partOf(std::string_view sddl, std::size_t& at) {
  const std::size_t start = at;
  int depth = 0;
  while (at < sddl.size()) {
    const char c = sddl[at];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // A part letter counts only outside brackets and with a colon after it: in "PAI(A;;FA;;;BA)S:"
    // the scan stops at the last S and leaves `at` on it for parseSddl.
    if (depth == 0 && at + 1 < sddl.size() && sddl[at + 1] == ':' &&
        (c == 'O' || c == 'G' || c == 'D' || c == 'S') && at > start) {
      break;
    }
    ++at;
  }
  return sddl.substr(start, at - start);
}

// Fills `descriptor` as it reads, so after a false return it may hold some of the entries;
// parseSddl then drops it. NO_ACCESS_CONTROL is a null list, which in Windows grants everyone
// access, while a list with no entries grants none; nullDacl tells them apart.
bool readDacl(std::string_view text, SecurityDescriptor& descriptor) {
  if (text == "NO_ACCESS_CONTROL") {
    descriptor.nullDacl = true;
    return true;
  }
  const std::size_t open = text.find('(');
  const std::string_view flags = text.substr(0, open);
  for (std::size_t i = 0; i < flags.size();) {
    // P is one letter and the others two, so "PAI" is read as P, then AI. AI and AR are accepted
    // but not recorded.
    if (flags.substr(i, 1) == "P") {
      descriptor.protectedDacl = true;
      i += 1;
    } else if (flags.substr(i, 2) == "AI" || flags.substr(i, 2) == "AR") {
      i += 2;
    } else {
      return false;
    }
  }
  if (open == std::string_view::npos) return true;
  text.remove_prefix(open);
  while (!text.empty()) {
    const std::size_t close = text.find(')');
    if (text[0] != '(' || close == std::string_view::npos) return false;
    const auto entry = entryOf(text.substr(1, close - 1));
    if (!entry) return false;
    // Entries keep the order of the text, which matters because Windows checks access entry by
    // entry.
    descriptor.entries.push_back(*entry);
    text.remove_prefix(close + 1);
  }
  return true;
}

}  // namespace

std::optional<SecurityDescriptor> parseSddl(std::string_view sddl) {
  SecurityDescriptor descriptor;
  std::size_t at = 0;
  while (at < sddl.size()) {
    if (at + 1 >= sddl.size() || sddl[at + 1] != ':') return std::nullopt;
    const char part = sddl[at];
    at += 2;
    const std::size_t start = at;
    const std::string_view text =
        part == 'O' || part == 'G' ? std::string_view() : partOf(sddl, at);
    // A SID has no closing mark, so its end is found from its own form. In "O:BAD:PAI" the alias
    // is exactly two letters, BA, and the D after it starts the next part.
    if (part == 'O' || part == 'G') {
      // A SID: two letters, or S- and digits and dashes.
      if (sddl.substr(start, 2) == "S-") {
        at += 2;
        while (at < sddl.size() && (sddl[at] == '-' || (sddl[at] >= '0' && sddl[at] <= '9'))) ++at;
      } else {
        at = std::min(sddl.size(), start + 2);
      }
      if (part == 'O') {
        const auto owner = sidOf(sddl.substr(start, at - start));
        if (!owner) return std::nullopt;
        descriptor.owner = *owner;
      }
    } else if (part == 'D') {
      if (!readDacl(text, descriptor)) return std::nullopt;
    } else if (part != 'S') {
      return std::nullopt;
    }
  }
  return descriptor;
}

}  // namespace tandrivo
