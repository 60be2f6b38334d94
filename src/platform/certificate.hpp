#pragma once
// Self-signed certificates for HTTPS on the loopback address, made at run time
// so no key material lives in the repository.
#include <chrono>
#include <string>

#include "base/result.hpp"

namespace corvane::platform {

struct CertificateFiles {
  std::string certFile;  // PEM; also the trust anchor to hand to a client
  std::string keyFile;   // PEM private key, owner-only
};

// Writes "cert.pem" and "key.pem" into dir (which must exist): a P-256
// certificate for IP 127.0.0.1 and DNS localhost, valid from an hour ago for
// validFor. It is marked CA:TRUE so a client can trust it directly.
Result<CertificateFiles> makeSelfSignedCertificate(const std::string& dir, std::chrono::seconds validFor);

// True when the PEM certificate in certFile is still valid `margin` from now.
Result<bool> certificateValidFor(const std::string& certFile, std::chrono::seconds margin);

}  // namespace corvane::platform
