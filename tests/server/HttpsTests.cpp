// One smoke test over HTTPS with a throw-away certificate authority.
#include "tests/server/Support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>

namespace quizserver::test {
namespace {

TEST(Https, ServesTheApiWithAVerifiedCertificate) {
    TempDir certs;
    const std::string cmd =
        std::string(QUIZ_SERVER_SCRIPTS_DIR) + "/make-certs.sh '" + certs.path().string() + "' >/dev/null";
    // The server below reads server.pem and server.key from this directory, and the client reads
    // ca.pem, so a failed script has to end the test here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    HttpOptions o{(certs.path() / "server.pem").string(), (certs.path() / "server.key").string(), 8, 4, 64 * 1024};
    LiveServer server(o);
    // Verification also checks the host name, so the client connects by a name the certificate has
    // to cover.
    httplib::SSLClient cli("localhost", server.port);
    cli.set_ca_cert_path((certs.path() / "ca.pem").string().c_str());
    cli.enable_server_certificate_verification(true);
    auto r = cli.Post("guest/login", R"({"firebase_token":"tls-guest"})", "application/json");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    r = cli.Get("//categories", {{"access_token", "tls-guest"}, {"language", "fr"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body).size(), 9u);
    // A client that does not trust this authority is refused.
    httplib::SSLClient stranger("localhost", server.port);
    stranger.enable_server_certificate_verification(true);
    stranger.set_ca_cert_path("/nonexistent-ca.pem");
    // A result is false only when no HTTP response arrived at all. An error status such as 401
    // would still be a response and would fail this check, so the refusal has to happen in the TLS
    // handshake.
    EXPECT_FALSE(stranger.Get("/country_by_ip/"));
}

}  // namespace
}  // namespace quizserver::test
