// The library's dynamic symbol table holds exactly the 54 exports, under their exact names.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "t402_api.h"

namespace {

// Reads the library as a raw ELF file and compares the names it exports with the T402_EXPORT_LIST
// macro, then loads it to see that they resolve. An unreadable file yields an empty set, which
// fails the comparison. Comparing whole sets catches a missing export as well as an extra one.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i) {
    std::memcpy(&sections[i], file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof(Elf64_Shdr));
  }
  for (const auto& sh : sections) {
    if (sh.sh_type != SHT_DYNSYM) continue;
    // sh_link of a symbol table is the index of the section that holds its names.
    const Elf64_Shdr& strtab = sections[sh.sh_link];
    for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
      // Undefined entries are imports from other libraries, not exports.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
      int binding = ELF64_ST_BIND(sym.st_info);
      if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
      names.insert(std::string(file.data() + strtab.sh_offset + sym.st_name));
    }
  }
  return names;
}

TEST(T402Exports, ExactlyTheFiftyFourNamesLeaveTheLibrary) {
  const std::set<std::string> expected = {
#define T402_NAME(name) #name,
      T402_EXPORT_LIST(T402_NAME)
#undef T402_NAME
  };
  // A set merges duplicates, so a name listed twice would show here as a lower count.
  ASSERT_EQ(expected.size(), 54u);
  EXPECT_EQ(DefinedDynamicSymbols(t402test::LibraryPath()), expected);
  // And each resolves by name when loaded, as the program binds them.
  EXPECT_NO_THROW(t402test::T402());
}

}  // namespace
