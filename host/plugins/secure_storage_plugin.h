#pragma once
// The secure-storage plug-in: the operating system's keyring through QtKeychain where a
// keyring service answers; where none runs (a headless till), a file in the user's config
// folder that only the user may read (mode 0600). Never QtKeychain's plain-text fallback.

#include <QString>

namespace tabrune::host {

struct SecureStorageOptions {
    // Folder of the fallback file; empty: the user's config folder for this program.
    QString fileFolder;
    // false: never ask the keyring (tests, tills known to have none).
    bool tryKeyring = true;
    // The keyring service name the entries are kept under.
    QString service = QStringLiteral("tabrune-pos");
};

// Takes effect for calls made after it (tests set it before registering the plug-in).
void configureSecureStorage(const SecureStorageOptions& options);

// The fallback file's name inside its folder.
inline constexpr const char* kSecureStoreFileName = "secure-store.json";

}  // namespace tabrune::host
