#pragma once

// The exit codes of quorvane-cli.
namespace ExitCode {
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Cancelled = 2;
constexpr int LoginRefused = 3;
constexpr int Refused = 4;
constexpr int Usage = 64;
} // namespace ExitCode
