// SPDX-License-Identifier: Apache-2.0

package main

import (
	"fmt"
	"strings"
)

// deviceRelevantFlags keeps the flags that decide what the compiled code does when it runs:
// optimization and aliasing, assertions, exceptions and RTTI, zeroed locals, the language
// standard, and the sanitizers with how they trap. Warnings, target and ABI selection, debug
// info, section layout and Bionic's hardening are the device's own business and are left out,
// as is the sanitizer blocklist, a file of the platform tree. Of flags that set the same thing
// (-Os then -O2, as 32-bit arm gets), only the last takes effect, and only it is kept.
func deviceRelevantFlags(flags []string) []string {
	var kept []string
	for i, flag := range flags {
		if !isDeviceRelevant(flag) {
			continue
		}
		overridden := false
		for _, later := range flags[i+1:] {
			overridden = overridden || setting(later) == setting(flag)
		}
		if !overridden {
			kept = append(kept, flag)
		}
	}
	return kept
}

// setting names what a flag sets, so that a later flag with the same setting overrides it.
// Sanitizer flags combine rather than override, so only an exact repeat overrides one.
func setting(flag string) string {
	switch {
	case strings.HasPrefix(flag, "-O"):
		return "-O"
	case strings.HasPrefix(flag, "-std="), strings.HasPrefix(flag, "-ftrivial-auto-var-init="):
		return flag[:strings.IndexByte(flag, '=')]
	case flag == "-DNDEBUG" || flag == "-UNDEBUG":
		return "NDEBUG"
	case strings.HasPrefix(flag, "-fno-") && !strings.Contains(flag, "sanitize"):
		return "-f" + strings.TrimPrefix(flag, "-fno-")
	}
	return flag
}

func isDeviceRelevant(flag string) bool {
	if strings.HasPrefix(flag, "-fsanitize-blacklist=") {
		return false
	}
	for _, prefix := range []string{"-O", "-std=", "-fsanitize", "-fno-sanitize", "-ftrap-function=",
		"-ftrivial-auto-var-init"} {
		if strings.HasPrefix(flag, prefix) {
			return true
		}
	}
	switch flag {
	case "-DNDEBUG", "-UNDEBUG", "-fexceptions", "-fno-exceptions", "-frtti", "-fno-rtti",
		"-fstrict-aliasing", "-fno-strict-aliasing":
		return true
	}
	return false
}

// compareFlags says how got differs from want, or returns "" if they agree: the same flags,
// and the sanitizer flags, which override one another, in the same order.
func compareFlags(got, want []string) string {
	var problems []string
	if missing := without(want, got); len(missing) > 0 {
		problems = append(problems, "lacks "+strings.Join(missing, " "))
	}
	if extra := without(got, want); len(extra) > 0 {
		problems = append(problems, "adds "+strings.Join(extra, " "))
	}
	if len(problems) == 0 {
		if g, w := sanitizerFlags(got), sanitizerFlags(want); strings.Join(g, " ") != strings.Join(w, " ") {
			problems = append(problems, fmt.Sprintf("orders the sanitizer flags %v, not %v", g, w))
		}
	}
	return strings.Join(problems, "; ")
}

func without(list, remove []string) []string {
	var rest []string
	for _, item := range list {
		if !contains(remove, item) {
			rest = append(rest, item)
		}
	}
	return rest
}

func sanitizerFlags(flags []string) []string {
	var kept []string
	for _, flag := range flags {
		if strings.Contains(flag, "sanitize") || strings.HasPrefix(flag, "-ftrap-function=") {
			kept = append(kept, flag)
		}
	}
	return kept
}

// targetFlags are the flags that select the architecture, shown beside the checked ones.
func targetFlags(flags []string) []string {
	var kept []string
	for i, flag := range flags {
		switch {
		case flag == "-target" && i+1 < len(flags):
			kept = append(kept, flag, flags[i+1])
		case strings.HasPrefix(flag, "-march=") || strings.HasPrefix(flag, "-mcpu=") ||
			strings.HasPrefix(flag, "-mfpu=") || strings.HasPrefix(flag, "-mfloat-abi=") ||
			flag == "-mthumb" || flag == "-marm" || flag == "-msse3" || flag == "-mssse3" ||
			flag == "-m32" || flag == "-m64":
			kept = append(kept, flag)
		}
	}
	return kept
}
