#pragma once

#include <filesystem>

namespace enginetest {

// A throw-away certificate authority and a server certificate it signed for localhost and
// 127.0.0.1, written as PEM files into `dir`.
struct TestPki {
    std::filesystem::path caCert;
    std::filesystem::path serverCert;
    std::filesystem::path serverKey;
};

TestPki makeTestPki(const std::filesystem::path& dir);

}  // namespace enginetest
