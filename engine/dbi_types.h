#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvinel::engine {

constexpr int DBIMAXNAMELEN = 31;
constexpr int DBIMAXPATHLEN = 260;
constexpr int DBIMAXTBLNAMELEN = 260;
constexpr int DBIMAXFLDSINKEY = 16;
constexpr int DBIMAXVCHKLEN = 255;
constexpr int DBIMAXPICTLEN = 175;

enum RINTType : std::uint16_t { rintMASTER = 0, rintDEPENDENT = 1 };
enum RINTQual : std::uint16_t { rintRESTRICT = 0, rintCASCADE = 1 };
enum LKUPType : std::uint16_t {
  lkupNONE = 0, lkupPRIVATE = 1, lkupALLCORRESP = 2, lkupHELP = 3, lkupALLCORRESPHELP = 4
};

// One referential-integrity constraint of a table, from this table's side.
struct RINTDesc {
  std::uint16_t iRintNum = 0;
  char szRintName[DBIMAXNAMELEN + 1] = {};
  RINTType eType = rintMASTER;
  char szTblName[DBIMAXPATHLEN + 1] = {};  // the other table's full path
  RINTQual eModOp = rintRESTRICT;
  RINTQual eDelOp = rintRESTRICT;
  std::uint16_t iFldCount = 0;
  std::uint16_t aiThisTabFld[DBIMAXFLDSINKEY] = {};
  std::uint16_t aiOthTabFld[DBIMAXFLDSINKEY] = {};
};

// One validity check of a field. Values are zero-terminated text as a person types them.
struct VCHKDesc {
  std::uint16_t iFldNum = 0;
  std::uint16_t bRequired = 0;
  std::uint16_t bHasMinVal = 0;
  std::uint16_t bHasMaxVal = 0;
  std::uint16_t bHasDefVal = 0;
  char aMinVal[DBIMAXVCHKLEN + 1] = {};
  char aMaxVal[DBIMAXVCHKLEN + 1] = {};
  char aDefVal[DBIMAXVCHKLEN + 1] = {};
  char szPict[DBIMAXPICTLEN + 1] = {};
  LKUPType elkupType = lkupNONE;
  char szLkupTblName[DBIMAXPATHLEN + 1] = {};
};

// Properties of an open table's cursor.
struct CURProps {
  char szName[DBIMAXPATHLEN + 1] = {};
  std::uint16_t iFields = 0;
  std::uint16_t iIndexes = 0;
  std::uint16_t iValChecks = 0;
  std::uint16_t iRefIntChecks = 0;
  char szTableType[DBIMAXNAMELEN + 1] = {};  // PARADOX, DBASE, FOXPRO or ASCIIDRV
};

// Description of a database (alias).
struct DBDesc {
  char szName[DBIMAXNAMELEN + 1] = {};
  char szText[DBIMAXNAMELEN + 1] = {};
  char szPhyName[DBIMAXPATHLEN + 1] = {};  // the directory
  char szDbType[DBIMAXNAMELEN + 1] = {};
};

// Copies text into a fixed, zero-terminated member, cut so that no UTF-8 character is split.
template <std::size_t N>
void CopyText(char (&target)[N], std::string_view text);

// A fixed, zero-terminated member as text: up to its first zero byte, never past its end.
template <std::size_t N>
std::string FixedText(const char (&member)[N]) {
  return std::string(member, ::strnlen(member, N));
}

// A check value (aMinVal, aMaxVal, aDefVal) as text: its bytes up to the first zero, unchanged.
inline std::string FieldValueToText(const char (&value)[DBIMAXVCHKLEN + 1]) { return FixedText(value); }

}  // namespace orvinel::engine

#include "common/utf8.h"

template <std::size_t N>
void orvinel::engine::CopyText(char (&target)[N], std::string_view text) {
  const auto fitting = orvinel::Utf8Prefix(text, N - 1);
  fitting.copy(target, fitting.size());
  target[fitting.size()] = '\0';
}
