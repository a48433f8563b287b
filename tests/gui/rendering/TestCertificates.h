#pragma once

#include <QByteArray>

namespace mw::gui::test {

/// A certificate authority and a server certificate for 127.0.0.1 signed by it, made at
/// test time so that no key is ever checked in. PEM texts.
struct TestCertificates {
    QByteArray authority;
    QByteArray serverCertificate;
    QByteArray serverKey;
};

TestCertificates MakeTestCertificates();

}  // namespace mw::gui::test
