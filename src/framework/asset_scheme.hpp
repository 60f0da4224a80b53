#pragma once
// The page's own origin, scriptor://localhost/ (the embedded front end), and the asset
// protocol scriptor-asset://localhost/<percent-encoded absolute path> (local files of
// the configured asset scope).
namespace scriptor::framework {

class App;

inline constexpr const char* kPageScheme = "scriptor";
inline constexpr const char* kAssetScheme = "scriptor-asset";

void register_asset_schemes(App& app);

}  // namespace scriptor::framework
