// SPDX-License-Identifier: Apache-2.0

package main

import (
	"fmt"
	"strings"
)

// A broken copy of Android.bp (or of the consumer's file) and the fault the check must report.
type brokenCopy struct {
	what       string
	old, new   string // the edit to Android.bp; old must occur exactly once
	old2, new2 string // optional: a second edit, made after the first
	consumerBp string // if set, replaces the consumer's Android.bp
	mapping    string // if set, replaces TEST_MAPPING
	want       string // a part of one of the reported faults, or "" if the copy is sound
}

const librarySrcs = `        "src/codec/BufferExports.cpp",
        "src/codec/TextExports.cpp",
        "src/dump/DumpExports.cpp",
`

const textTest = "        \"tests/codec/TextTest.cpp\",\n"

const testSuites = `    test_suites: ["general-tests"],`

const dumpTestSrcs = `        "tests/dump/DumpServiceTest.cpp",
        "tests/support/LogCapture.cpp",
`

// leaveOut is a comment that leaves a device test source out of libquorvel_vendor_tests.
func leaveOut(line string) string { return "    // " + line + "\n" + testSuites }

var brokenCopies = []brokenCopy{
	{what: "unknown property", old: `    version_script:`, new: "    vendor_partition: true,\n    version_script:",
		want: `unrecognized property "vendor_partition"`},
	{what: "wrong type", old: `cpp_std: "c++17"`, new: `cpp_std: 17`,
		want: `can't assign int64 value to string property "cpp_std"`},
	{what: "bad flag", old: `"-fvisibility=hidden",`, new: `"-fvisibility=hidden", "-Isrc",`,
		want: "Bad flag `-Isrc`"},
	{what: "log tag other than CMake's", old: `"-DLOG_TAG=\"Quorvel\"",`, new: `"-DLOG_TAG=\"Quorvel2\"",`,
		want: `defines LOG_TAG as ["Quorvel2"], not once as "Quorvel"`},
	{what: "missing source", old: librarySrcs, new: strings.Replace(librarySrcs, ".cpp", ".cc", 1),
		want: `module source path "src/codec/BufferExports.cc" does not exist`},
	{what: "dependency vendor modules may not use", old: "        \"liblog\",\n        \"libutils\",\n    ],\n}",
		new:  "        \"libandroid_runtime\",\n        \"liblog\",\n        \"libutils\",\n    ],\n}",
		want: `dependency "libandroid_runtime"`},
	{what: "source set other than CMake's", old: librarySrcs, new: `        "src/codec/BufferExports.cpp",
        "src/codec/TextExports.cpp",
`, want: `, CMake builds [`},
	{what: "codec linked only in part", old: "    whole_static_libs: [\n        \"libquorvel_codec\",\n",
		new: "    static_libs: [\"libquorvel_codec\"],\n    whole_static_libs: [\n", want: `, CMake builds [`},
	{what: "install path", old: `    version_script:`, new: "    relative_install_path: \"hw\",\n    version_script:",
		want: `installs /vendor/lib64/hw/libquorvel_vendor.so`},
	{what: "benchmark install path", old: `    srcs: ["bench/codec/CodecBench.cpp"],`,
		new:  "    srcs: [\"bench/codec/CodecBench.cpp\"],\n    relative_install_path: \"bench\",",
		want: `libquorvel_codec_benchmark (arm64) installs /data/benchmarktest64/libquorvel_codec_benchmark/vendor/bench/`},
	{what: "fuzzers for the first architecture only", old: "    compile_multilib: \"both\",\n", new: "",
		want: `_fuzzer does not install for arm`},
	{what: "sanitizer missing", old: `        misc_undefined: ["bounds"],
`, new: "", want: `lacks -fsanitize=bounds,unsigned-integer-overflow,signed-integer-overflow`},
	{what: "flag duplicating a property", old: `cppflags: ["-fvisibility-inlines-hidden"]`,
		new: `cppflags: ["-fvisibility-inlines-hidden", "-std=c++17"]`, want: `passes -std=c++17 twice`},
	{what: "libutils' headers not exported", old: `    export_shared_lib_headers: ["libutils"],
`, new: "", want: `does not see platform-stubs/libutils/include`},
	{what: "device test left out of the cc_test", old: textTest,
		want: `CMake's device test programs build tests/codec/TextTest.cpp, which no cc_test`},
	{what: "device test left out with a reason (sound)", old: textTest, old2: testSuites,
		new2: leaveOut("Left out: tests/codec/TextTest.cpp: a reason")},
	{what: "device test left out without a reason", old: textTest, old2: testSuites,
		new2: leaveOut("Left out: tests/codec/TextTest.cpp"),
		want: `leaves out tests/codec/TextTest.cpp without saying why`},
	{what: "device test both built and left out", old: testSuites,
		new:  leaveOut("Left out: tests/codec/TextTest.cpp: a reason"),
		want: `libquorvel_vendor_tests both builds and leaves out tests/codec/TextTest.cpp`},
	{what: "left out what CMake does not build", old: testSuites,
		new:  leaveOut("Left out: tests/codec/GoneTest.cpp: a reason"),
		want: `leaves out tests/codec/GoneTest.cpp, which no CMake test program`},
	{what: "device test of a host-only program", old: dumpTestSrcs,
		new:  "        \"tests/dump/DumpServiceTest.cpp\",\n        \"tests/faults/ChildAttempt.cpp\",\n        \"tests/support/LogCapture.cpp\",\n",
		want: `libquorvel_vendor_dump_tests builds tests/faults/ChildAttempt.cpp, which no CMake test program`},
	{what: "fuzzer without fuzz_config", old: "    fuzz_config: {\n        cc: [\"quorvel-maintainers@example.com\"],\n        fuzz_on_haiku_device: true,\n        fuzz_on_haiku_host: false,\n    },\n",
		want: `libquorvel_decode_fuzzer (arm64) has no fuzz_config`},
	{what: "fuzz_config without whom to contact", old: "        cc: [\"quorvel-maintainers@example.com\"],\n",
		want: `fuzz_config names no one to contact`},
	{what: "fuzz_config field this Soong lacks", old: "        fuzz_on_haiku_host: false,\n",
		new: "        fuzz_on_haiku_host: false,\n        description: \"x\",\n", want: `unrecognized property "fuzz_config.description"`},
	{what: "TEST_MAPPING not JSON", mapping: "{\"presubmit\": [{\"name\": \"libquorvel_vendor_tests\"},]}",
		want: `TEST_MAPPING is not a JSON object`},
	{what: "TEST_MAPPING group misspelt", mapping: `{"presubmitt": [{"name": "libquorvel_vendor_tests"}]}`,
		want: `TEST_MAPPING names the group "presubmitt"`},
	{what: "TEST_MAPPING field misspelt", mapping: `{"presubmit": [{"nmae": "libquorvel_vendor_tests"}]}`,
		want: `unknown field "nmae"`},
	{what: "TEST_MAPPING module Android.bp lacks", mapping: `{"presubmit": [{"name": "libquorvel_vendor_test"}]}`,
		want: `TEST_MAPPING presubmit names "libquorvel_vendor_test", which Android.bp does not define`},
	{what: "TEST_MAPPING names no test", mapping: `{"presubmit": [{"name": "libquorvel_vendor"}]}`,
		want: `names libquorvel_vendor, a cc_library_shared, not a test`},
	{what: "TEST_MAPPING on a host the test lacks", mapping: `{"presubmit": [{"name": "libquorvel_vendor_tests", "host": true}]}`,
		want: `runs libquorvel_vendor_tests on the host`},
	{what: "tidy checks other than .clang-tidy's", old: "        \"cert-*\",\n", new: "",
		want: "differ from .clang-tidy's"},
	{what: "tidy check beyond .clang-tidy's", old: "        \"clang-analyzer-*\",\n",
		new: "        \"clang-analyzer-*\",\n        \"-cert-err58-cpp\",\n", want: "tidy_checks"},
	{what: "tidy findings as warnings", old: "    tidy_checks_as_errors: [\"*\"],\n", new: "",
		want: "are not all errors under Soong"},
	{what: "tidy off", old: "    tidy: true,\n", new: "    tidy: false,\n",
		want: "is not checked by clang-tidy"},
	{what: "codec used outside the package", consumerBp: strings.Replace(consumerBp,
		`shared_libs: ["libquorvel_vendor"],`,
		`shared_libs: ["libquorvel_vendor"],
    static_libs: ["libquorvel_codec"],`, 1), want: `depends on //.:libquorvel_codec which is not visible`},
}

// checkBrokenCopies proves on the first device that the check refuses each broken copy, for
// the reason it was broken.
func checkBrokenCopies(bp []byte, opts options) bool {
	ok := true
	for _, broken := range brokenCopies {
		text := string(bp)
		overrides := map[string][]byte{}
		if broken.old != "" {
			if strings.Count(text, broken.old) != 1 {
				fmt.Printf("broken copy (%s): Android.bp no longer holds %q once\n", broken.what, broken.old)
				ok = false
				continue
			}
			text = strings.Replace(text, broken.old, broken.new, 1)
		}
		if broken.old2 != "" {
			if strings.Count(text, broken.old2) != 1 {
				fmt.Printf("broken copy (%s): Android.bp no longer holds %q once\n", broken.what, broken.old2)
				ok = false
				continue
			}
			text = strings.Replace(text, broken.old2, broken.new2, 1)
		}
		if broken.mapping != "" {
			overrides["TEST_MAPPING"] = []byte(broken.mapping)
		}
		if broken.consumerBp != "" {
			overrides[consumerDir+"/Android.bp"] = []byte(broken.consumerBp)
		}
		_, errs := check([]byte(text), overrides, devices[0], opts)
		if broken.want == "" {
			if len(errs) > 0 {
				fmt.Printf("sound copy (%s): refused for %v\n", broken.what, errs)
				ok = false
			} else {
				fmt.Printf("sound copy (%s): accepted\n", broken.what)
			}
			continue
		}
		caught := ""
		for _, err := range errs {
			if strings.Contains(err.Error(), broken.want) {
				caught = firstLines(err.Error(), 1)
				break
			}
		}
		if caught == "" {
			fmt.Printf("broken copy (%s): not refused for %q; refused for %v\n", broken.what,
				broken.want, errs)
			ok = false
			continue
		}
		fmt.Printf("broken copy (%s): refused: %s\n", broken.what, caught)
	}
	return ok
}
