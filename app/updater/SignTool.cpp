// marlowen-sign: appends a signature block to a file, with the Ed25519 private key read from
// the PEM file named on the command line.
//
//   marlowen-sign --key PRIVATE.pem --version VERSION [--publisher NAME] INPUT OUTPUT

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Signature.h"
#include "updater/BuildSettings.h"

namespace {

int Usage()
{
    std::fputs("usage: marlowen-sign --key PRIVATE.pem --version VERSION [--publisher NAME] INPUT OUTPUT\n", stderr);
    return 2;
}

}  // namespace

// Exits with 0 once the file is signed, 1 when SignFile throws and 2 for a wrong command line, so
// that a calling script can tell a failed signing from a misuse.
int main(int argc, char** argv)
{
    std::string key;
    mw::platform::SignedMetadata metadata;
    metadata.product = mw::updater::kProductName;
    metadata.publisher = mw::updater::kPublisher;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Points at the string that an option fills, so a repeated option overwrites its earlier
        // value. Null means a file name or an unknown option.
        std::string* value = argument == "--key"         ? &key
                             : argument == "--version"   ? &metadata.version
                             : argument == "--publisher" ? &metadata.publisher
                                                         : nullptr;
        if (value != nullptr) {
            // The next argument is taken as the value whatever it looks like: in "--key --version
            // 1" the key becomes "--version" and 1 counts as a file.
            if (++i == argc) {
                return Usage();
            }
            *value = argv[i];
        } else if (argument.starts_with("--")) {
            return Usage();
        } else {
            files.emplace_back(argument);
        }
    }
    // The publisher starts from the build settings, so unlike the key and the version it has a
    // default.
    if (key.empty() || metadata.version.empty() || metadata.publisher.empty() || files.size() != 2) {
        return Usage();
    }
    metadata.signingTime = mw::platform::GetCurrentSigningTime();
    try {
        mw::platform::SignFile(files[0], files[1], key, metadata);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "marlowen-sign: %s\n", error.what());
        return 1;
    }
    return 0;
}
