// SPDX-License-Identifier: Apache-2.0

package main

import (
	"reflect"
	"unsafe"

	"android/soong/android"
	"android/soong/cc"
)

// What the platform tree provides to this library, as modules of the kinds a device tree has:
// liblog is LLNDK, libutils is VNDK, the test and benchmark libraries are available to vendor
// modules, and libandroid_runtime is a system library that vendor modules must not use. The
// fuzzers need the toolchain's UBSan runtime for every architecture; cc's own stubs have only
// the arm64 one.
const platformDir = "platform-stubs"

const platformBp = `
cc_library {
    name: "liblog",
    export_include_dirs: ["liblog/include"],
}

llndk_library {
    name: "liblog",
    symbol_file: "liblog/liblog.map.txt",
    export_include_dirs: ["liblog/include"],
}

cc_library {
    name: "libutils",
    vendor_available: true,
    vndk: {
        enabled: true,
    },
    export_include_dirs: ["libutils/include"],
}

cc_library {
    name: "libandroid_runtime",
    export_include_dirs: ["libandroid_runtime/include"],
}

cc_library_static {
    name: "libgtest",
    vendor_available: true,
    host_supported: true,
}

cc_library_static {
    name: "libgtest_main",
    vendor_available: true,
    host_supported: true,
}

cc_library_static {
    name: "libgoogle-benchmark",
    vendor_available: true,
    host_supported: true,
}

cc_prebuilt_library_shared {
    name: "libclang_rt.ubsan_standalone-arm-android",
    vendor_available: true,
    recovery_available: true,
    system_shared_libs: [],
    srcs: [""],
}

cc_prebuilt_library_shared {
    name: "libclang_rt.ubsan_standalone-i686-android",
    vendor_available: true,
    recovery_available: true,
    system_shared_libs: [],
    srcs: [""],
}

cc_prebuilt_library_shared {
    name: "libclang_rt.ubsan_standalone-x86_64-android",
    vendor_available: true,
    recovery_available: true,
    system_shared_libs: [],
    srcs: [""],
}
`

// A user of the library on the vendor partition that names nothing but the library: the
// header's own includes must reach it through what the library exports. (To call the
// functions that pass a String8 it would name libutils too: lld resolves symbols only against
// the libraries on its command line. Nothing is linked here.)
const consumerDir = "consumer"

const consumerBp = `
cc_binary {
    name: "quorvel_consumer",
    vendor: true,
    srcs: ["consumer.cpp"],
    shared_libs: ["libquorvel_vendor"],
}
`

const consumerSource = "#include <quorvel_vendor.h>\n"

// platformFiles are the files that the stub modules name; their content does not matter,
// since nothing is compiled, only that Soong finds them.
func platformFiles() map[string][]byte {
	files := map[string][]byte{
		platformDir + "/Android.bp":   []byte(cc.GatherRequiredDepsForTest(android.Android) + platformBp),
		consumerDir + "/Android.bp":   []byte(consumerBp),
		consumerDir + "/consumer.cpp": []byte(consumerSource),
	}
	for _, path := range []string{"liblog/include/log/log.h", "liblog/liblog.map.txt",
		"libutils/include/utils/String8.h", "libandroid_runtime/include/android_runtime/AndroidRuntime.h",
		// What cc's own stub modules name.
		"libc.map.txt", "libm.map.txt", "libdl.map.txt"} {
		files[platformDir+"/"+path] = nil
	}
	files["prebuilts/ndk/current/sources/cxx-stl/llvm-libc++/libs/README"] = nil
	return files
}

// registerMissingModuleTypes adds the module types that a device tree has and cc's test
// context leaves out, and the checks that a real build runs on every module and the test
// context does not: visibility and the platform's neverallow rules.
func registerMissingModuleTypes(ctx *android.TestContext) {
	ctx.RegisterModuleType("cc_benchmark", cc.BenchmarkFactory)
	ctx.RegisterModuleType("cc_test_host", cc.TestHostFactory)
	// A real build checks visibility rules before it applies defaults, whose rules differ; the
	// test context has its defaults mutators registered already and no way to put one first.
	field := reflect.ValueOf(ctx).Elem().FieldByName("preArch")
	preArch := (*[]android.RegisterMutatorFunc)(unsafe.Pointer(field.UnsafeAddr()))
	*preArch = append([]android.RegisterMutatorFunc{android.RegisterVisibilityRuleChecker}, *preArch...)
	ctx.PreArchMutators(android.RegisterVisibilityRuleGatherer)
	ctx.PostDepsMutators(android.RegisterVisibilityRuleEnforcer)
	ctx.PostDepsMutators(android.RegisterNeverallowMutator)
}
