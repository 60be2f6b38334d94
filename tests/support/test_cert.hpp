#pragma once
// A throwaway certificate for loopback HTTPS in tests, made fresh each run so
// no key material lives in the repository.
#include <string>

#include "base/result.hpp"

namespace corvane::testsupport {

struct TestCertificate {
  std::string certFile;  // PEM; also the trust anchor to hand to a client
  std::string keyFile;   // PEM private key
};

// Writes "cert.pem" and "key.pem" into dir (which must exist): a self-signed
// P-256 certificate for IP 127.0.0.1 and DNS localhost, valid for a day. It is
// marked CA:TRUE so a client can trust it directly as its own anchor.
Result<TestCertificate> makeTestCertificate(const std::string& dir);

}  // namespace corvane::testsupport
