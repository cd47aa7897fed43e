/*
 * Reads a whole ELF file into memory and lists the names its dynamic symbol table exports, without
 * loading the library. Missing, short or non-64-bit files give an empty list. Structures are
 * copied out with memcpy because file offsets need not be aligned for them.
 */
#include "standin_library.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace standin_test {

std::vector<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
  // A header that would run past the end of the file stays zeroed; its type is then not
  // SHT_DYNSYM, so the loop below skips it.
  auto section = [&](size_t i) {
    Elf64_Shdr s{};
    size_t at = header.e_shoff + i * header.e_shentsize;
    if (at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr symtab = section(i);
    if (symtab.sh_type != SHT_DYNSYM || symtab.sh_entsize != sizeof(Elf64_Sym)) continue;
    // sh_link of a symbol table is the index of the string table that holds its names.
    Elf64_Shdr strtab = section(symtab.sh_link);
    for (size_t at = symtab.sh_offset; at + sizeof(Elf64_Sym) <= symtab.sh_offset + symtab.sh_size;
         at += sizeof(Elf64_Sym)) {
      if (at + sizeof(Elf64_Sym) > file.size()) break;
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + at, sizeof sym);
      int bind = ELF64_ST_BIND(sym.st_info);
      int type = ELF64_ST_TYPE(sym.st_info);
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE && type != STT_GNU_IFUNC) continue;
      size_t name = strtab.sh_offset + sym.st_name;
      if (name >= file.size()) continue;
      // The bound stops a name with no terminator at the end of the file.
      names.emplace_back(file.data() + name, strnlen(file.data() + name, file.size() - name));
    }
  }
  return names;
}

}  // namespace standin_test
