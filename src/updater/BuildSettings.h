#pragma once

namespace mw::updater {

/// The host name of the HTTPS server that serves the update feed and the packages.
inline constexpr char kUpdateServer[] = MW_UPDATE_SERVER;
/// The publisher whose signature the updater accepts, exactly as the signing tool records it.
inline constexpr char kPublisher[] = MW_UPDATE_PUBLISHER;
/// The product the signatures name.
inline constexpr char kProductName[] = "Marlowen";
/// The word of this platform in the feed's address, document and package paths.
inline constexpr char kPlatformWord[] = "linux-x64";
/// The ending of a package's download name, after "Marlowen-" and the version.
inline constexpr char kPackageSuffix[] = ".zip";
/// The file names of the application and of the updater in the installation folder.
inline constexpr char kApplicationFileName[] = "marlowen";
inline constexpr char kUpdaterFileName[] = "Updater";
/// The folder of the installation, and so of a package, that holds the application: the
/// installation that the install mode replaces is the folder above the application's.
inline constexpr char kApplicationFolderName[] = "bin";
/// The trusted public key (a PEM file) used when no setting names one; empty when the build
/// names none, and then nothing verifies.
inline constexpr char kDefaultTrustedKeyFile[] = MW_UPDATE_TRUSTED_KEY;

}  // namespace mw::updater
