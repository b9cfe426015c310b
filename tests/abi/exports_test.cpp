// SPDX-License-Identifier: BSD-2-Clause
// The library's exported dynamic symbols, read from its ELF dynamic symbol table, against the
// list of the C interface: nothing missing, nothing extra, each of the right kind, and each one
// found by name in the loaded library.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "loaded_library.h"
#include "samna/samna.h"

namespace samna::test {
namespace {

// Every name the library exports.
const std::set<std::string> kExported = {
    "VwGetRtns",        "VwGetInfo",          "VwAllocProc",
    "VwFreeProc",       "VwGetData",          "VwSetData",
    "VwSetUser",        "VwSetSoRtn",         "VwLocalUp",
    "VwLocalDown",      "VwStreamOpen",       "VwStreamSection",
    "VwStreamRead",     "VwStreamTell",       "VwStreamSeek",
    "VwStreamClose",    "VwStreamReadRecord", "VwDoSpecial",
    "VwGetSectionData", "VwSetSectionData",   "SUAlloc",
    "SODummy",          "VwSamOverlayId",     "vxfilbuf",
    "VwCharTell",       "VwCharSeek",         "VwBlockToChar",
    "VwCharToBlock",    "VwBlockRead",        "VwBlockSeek",
    "VwBlockTell",      "VwBlockClose",       "VwBlockOpen",
    "VwCharBlockOpen",  "VwCharBlockClose",   "getblkndx",
    "nxtblk",           "sam_getbyte",        "sam_getint",
    "GetLineLength",    "GetFormatInfo",      "PutTabstops",
    "SetIndents",       "SetAttributes",      "CheckAttributes",
};

// Symbols the toolchain adds to any shared library.
bool toolchainSymbol(const std::string &name) {
  static const std::set<std::string> kLinker = {"_init", "_fini", "_edata", "_end", "__bss_start"};
  if (kLinker.count(name)) return true;
#ifdef SAMNA_SANITIZED
  // An instrumented build exports the sanitizer's own indicators, such as __odr_asan.<global>,
  // and with clang's function check the type information of function types (_ZTIF..., _ZTSF...).
  for (const char *prefix : {"__odr_asan", "__asan_", "__ubsan_", "__tsan_", "__sanitizer_", "_ZTIF", "_ZTSF"}) {
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    if (name.rfind(prefix, 0) == 0) return true;
  }
#endif
  // Whatever is not recognised here counts as an export and is reported as extra if the list lacks
  // it.
  return false;
}

struct DynamicSymbol {
  std::string name;
  unsigned type;
  unsigned binding;
  unsigned visibility;
  uint64_t size;
};

using Bytes = std::vector<uint8_t>;

// Copies a T out of the file image, or throws when it does not fit: in a 100-byte file, 4 bytes at
// offset 97 fail because only 3 remain. Testing the offset first keeps the subtraction from
// wrapping, and memcpy allows unaligned offsets.
template <typename T>
T at(const Bytes &file, uint64_t offset) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) throw std::runtime_error("ELF read past the end");
  T value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

// The defined symbols of the dynamic symbol table (.dynsym), for either ELF class.
template <typename Ehdr, typename Shdr, typename Sym>
std::vector<DynamicSymbol> definedDynamicSymbols(const Bytes &file) {
  const auto header = at<Ehdr>(file, 0);
  std::vector<Shdr> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    // The header's own entry size gives the step, and the index is widened first so that the
    // product is formed in 64 bits.
    sections.push_back(at<Shdr>(file, header.e_shoff + uint64_t{i} * header.e_shentsize));
  }
  std::vector<DynamicSymbol> symbols;
  for (const Shdr &section : sections) {
    if (section.sh_type != SHT_DYNSYM) continue;
    // For a symbol table, sh_link is the section index of its string table; at() throws if that
    // index is out of range.
    const Shdr &strings = sections.at(section.sh_link);
    // Starts at the second entry, because ELF reserves symbol 0 as an undefined placeholder. With
    // 24-byte entries the first one read is at offset 24.
    for (uint64_t offset = section.sh_entsize; offset < section.sh_size; offset += section.sh_entsize) {
      const auto sym = at<Sym>(file, section.sh_offset + offset);
      // Undefined entries are the library's imports, not its exports.
      if (sym.st_shndx == SHN_UNDEF) continue;
      std::string name;
      // Each character goes through the bounds check, so a name without a terminator throws at the
      // end of the file.
      for (uint64_t c = strings.sh_offset + sym.st_name; at<char>(file, c) != '\0'; ++c) name += at<char>(file, c);
      // The info byte packs two values: 0x12 splits into binding 1 (STB_GLOBAL) and type 2
      // (STT_FUNC). Visibility is the low two bits of st_other.
      const unsigned info = sym.st_info;
      symbols.push_back({name, info & 0xFu, info >> 4u, sym.st_other & 0x3u, sym.st_size});
    }
  }
  return symbols;
}

// Works on the file on disk, not on the loaded image, so the tests that use it do not depend on
// dlopen.
std::vector<DynamicSymbol> libraryExports() {
  std::ifstream in(SAMNA_LIBRARY, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty vector and ends here too. The length test also
  // covers the read of file[EI_CLASS] below.
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    throw std::runtime_error("not an ELF file: " SAMNA_LIBRARY);
  }
  std::vector<DynamicSymbol> symbols = file[EI_CLASS] == ELFCLASS64
                                           ? definedDynamicSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file)
                                           : definedDynamicSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
  std::erase_if(symbols, [](const DynamicSymbol &s) { return toolchainSymbol(s.name); });
  return symbols;
}

TEST(Exports, TheDynamicSymbolTableHoldsExactlyTheInterface) {
  std::set<std::string> found;
  for (const DynamicSymbol &s : libraryExports()) found.insert(s.name);
  // Collected in both directions and compared with empty lists, so that a failure prints the names
  // themselves.
  std::vector<std::string> missing, extra;
  for (const std::string &name : kExported) {
    if (!found.count(name)) missing.push_back(name);
  }
  for (const std::string &name : found) {
    if (!kExported.count(name)) extra.push_back(name);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(extra, std::vector<std::string>{});
  // A name listed twice would vanish in the set without notice; the fixed count reveals it. It
  // must be changed whenever the interface gains or loses a name.
  EXPECT_EQ(kExported.size(), 45u);
}

TEST(Exports, RoutinesAreGlobalFunctionsAndTheIdentityTableIs440BytesOfData) {
  for (const DynamicSymbol &s : libraryExports()) {
    if (!kExported.count(s.name)) continue;  // an extra name is the test above's report
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.binding, unsigned{STB_GLOBAL});
    EXPECT_EQ(s.visibility, unsigned{STV_DEFAULT});
    if (s.name == "VwSamOverlayId") {
      EXPECT_EQ(s.type, unsigned{STT_OBJECT});
#ifdef SAMNA_SANITIZED
      EXPECT_GE(s.size, 440u);  // an instrumented build may count the guard zone after it
#else
      // Ten OverlayEntry records of 44 bytes each.
      EXPECT_EQ(s.size, 440u);
#endif
    } else {
      EXPECT_EQ(s.type, unsigned{STT_FUNC});
    }
  }
}

TEST(Exports, EveryNameIsFoundInTheLoadedLibraryItself) {
  LoadedLibrary library;
  ASSERT_TRUE(library.loaded()) << library.error();
  Dl_info self{};
  // Gives the library's load address as the reference for the loop. Unlike most calls of its kind,
  // dladdr returns 0 on failure.
  ASSERT_NE(dladdr(library.address("VwGetRtns"), &self), 0);
  for (const std::string &name : kExported) {
    void *address = library.address(name.c_str());
    ASSERT_NE(address, nullptr) << name;
    Dl_info info{};
    ASSERT_NE(dladdr(address, &info), 0) << name;
    // dlsym on a handle also searches the library's dependencies, so a name that is found could
    // still belong to another library; equal base addresses rule that out.
    EXPECT_EQ(info.dli_fbase, self.dli_fbase) << name << " comes from " << info.dli_fname;
  }
}

TEST(Exports, TheRoutineTableHoldsTheExportedRoutines) {
  LoadedLibrary library;
  ASSERT_TRUE(library.loaded()) << library.error();
  const auto getRtns = library.routine<void (*)(VwRoutine *, uint16_t)>("VwGetRtns");
  ASSERT_NE(getRtns, nullptr);
  // The position in this list is the table index, so two swapped routines fail even though both
  // are exported. Entries 15 and 16 have no routine and must be null.
  const char *const kNames[19] = {"VwStreamOpen", "VwStreamSection",    "VwStreamRead",  "VwStreamTell",
                                  "VwStreamSeek", "VwGetInfo",          "VwGetData",     "VwSetData",
                                  "VwLocalUp",    "VwLocalDown",        "VwAllocProc",   "VwFreeProc",
                                  "VwSetUser",    "VwSetSoRtn",         "VwStreamClose", nullptr,
                                  nullptr,        "VwStreamReadRecord", "VwDoSpecial"};
  // Starts out as nulls, so this test cannot tell whether entries 15 and 16 were written or
  // skipped; the C host's filled table does that.
  std::array<VwRoutine, 19> table{};
  getRtns(table.data(), 19);
  for (size_t i = 0; i < table.size(); ++i) {
    const auto expected = kNames[i] != nullptr ? library.routine<VwRoutine>(kNames[i]) : nullptr;
    EXPECT_EQ(table[i], expected) << "entry " << i;
  }
}

}  // namespace
}  // namespace samna::test
