// Which named font families the web engine would draw with a font of their own. Mirrors WebKitGTK's
// own test: fontconfig's best match for the name must carry the name itself or one of its strong
// aliases (a metric-compatible stand-in such as Liberation Sans for Arial); anything else is a
// fallback the engine skips. In doubt a family counts as installed, which only costs time.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace nx::platform {
namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

bool same_ascii_case_blind(const std::string& a, const std::string& b) {
  return a.size() == b.size() && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                                                    reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

// The family itself and every family up to its last strong or same binding after the
// configuration's substitutions: the names a match may carry.
std::vector<std::string> accepted_names(FcPattern* configured) {
  std::vector<std::string> names;
  std::size_t last_strong = 0;
  FcPatternIter iter;
  if (!FcPatternFindIter(configured, &iter, FC_FAMILY)) return names;
  const int count = FcPatternIterValueCount(configured, &iter);
  for (int i = 0; i < count; ++i) {
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    if (FcPatternIterGetValue(configured, &iter, i, &value, &binding) != FcResultMatch || value.type != FcTypeString) continue;
    names.emplace_back(reinterpret_cast<const char*>(value.u.s));
    if (binding != FcValueBindingWeak) last_strong = names.size();
  }
  names.resize(std::max<std::size_t>(1, last_strong));
  return names;
}

bool is_installed(const std::string& family) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return true;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return true;
  FcDefaultSubstitute(pattern.get());
  const auto accepted = accepted_names(pattern.get());
  if (accepted.empty()) return true;
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return false;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const std::string matched(reinterpret_cast<const char*>(name));
    for (const auto& wanted : accepted) {
      if (same_ascii_case_blind(wanted, matched)) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> installed_font_families(const std::vector<std::string>& families) {
  std::vector<std::string> installed;
  for (const auto& family : families) {
    if (is_installed(family)) installed.push_back(family);
  }
  return installed;
}

}  // namespace nx::platform
