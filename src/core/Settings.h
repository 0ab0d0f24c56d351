#pragma once

// Values the program is built with. Hosts sit under a reserved domain until the
// clinic's distributor sets real ones; tests reach a loopback server through
// constructor arguments instead.
namespace Settings {
inline constexpr const char* UpdateHost = "https://update.example.org";
inline constexpr const char* UpdateVersionPath = "/Soft/Ashvel/3/LastVersion.txt";
inline constexpr const char* WebHost = "https://www.example.org";
inline constexpr const char* ShopHost = "https://shop.example.org";
inline constexpr const char* ChannelAddress = "https://t.me/example_channel";
inline constexpr const char* ChannelHandle = "@example_channel";
inline constexpr const char* TemplateSheetName = "Ashvel";
inline constexpr const char* TemplateSite = "www.example.org";
inline constexpr const char* TemplateAddress = "https://www.example.org/Soft/Ashvel/3/Ashvel-Excel.zip";
// Milliseconds the one-shot update check waits for the version file.
inline constexpr int UpdateTimeoutMs = 5000;
// The installer of a newer version, on the update host; its file name is the
// address's last part. Its detached signature is the same address with ".sig".
inline constexpr const char* InstallerPath = "/Soft/Ashvel/3/setup-Ashvel-3.exe";
// Milliseconds of silence after which a download gives up.
inline constexpr int DownloadTimeoutMs = 30000;
// The contact lines of the download window.
inline constexpr const char* MakerSite = "www.example.org";
inline constexpr const char* MakerEmail = "info@example.org";
// Ed25519 public key (hex) that signs the installer the updater downloads. All zeros
// is the placeholder: it checks nothing, so no downloaded installer is started.
inline constexpr const char* UpdatePublicKeyHex = "0000000000000000000000000000000000000000000000000000000000000000";
}
