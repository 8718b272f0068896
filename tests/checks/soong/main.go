// SPDX-License-Identifier: Apache-2.0

// Command soong-check runs the real Soong's cc rules over Android.bp, as a device tree would,
// and fails unless the file is accepted, builds the same library and device test sources as
// CMake (tests/checks/BuildLists.cmake lists CMake's), installs where a vendor library and its
// tests, benchmark and fuzzers belong, for every architecture, compiles the library with the
// flags that cmake/soong-device-flags.txt lists and runs clang-tidy on each of its sources
// with the checks of .clang-tidy (tidy.go), gives every fuzzer a fuzz_config that names whom
// to contact, and has a TEST_MAPPING beside it that names its tests in groups of the
// documented shape (metadata.go). It does it for an arm64+arm and an x86_64+x86 device, with
// stub modules standing in for the rest of the platform, and then proves on broken copies of
// the file that each of these faults is caught.
//
//	soong-check -source-dir DIR -cmake-lists FILE -device-flags FILE
package main

import (
	"bytes"
	"flag"
	"fmt"
	"io/fs"
	"os"
	"path/filepath"
	"reflect"
	"sort"
	"strings"
	"unsafe"

	"android/soong/android"
	"android/soong/cc"
	"github.com/google/blueprint"
	"github.com/google/blueprint/proptools"
)

const libraryName = "libquorvel_vendor"

type device struct {
	name    string
	targets []android.Target
}

func deviceTarget(arch android.ArchType, variant string, abi string) android.Target {
	return android.Target{Os: android.Android,
		Arch: android.Arch{ArchType: arch, ArchVariant: variant, Abi: []string{abi}}}
}

// The primary and the 32-bit secondary architecture of the two kinds of device, with the arch
// variants that the generic aosp_arm64 and aosp_x86_64 products use.
var devices = []device{
	{"arm64+arm", []android.Target{deviceTarget(android.Arm64, "armv8-a", "arm64-v8a"),
		deviceTarget(android.Arm, "armv7-a-neon", "armeabi-v7a")}},
	{"x86_64+x86", []android.Target{deviceTarget(android.X86_64, "", "x86_64"),
		deviceTarget(android.X86, "x86_64", "x86")}},
}

type options struct {
	tree        map[string][]byte // the source tree, by path relative to its root
	cmake       cmakeLists
	deviceFlags []string
}

func main() {
	sourceDir := flag.String("source-dir", "", "the source tree that holds Android.bp")
	cmakeListFile := flag.String("cmake-lists", "",
		"the source lists of CMake's targets (tests/checks/BuildLists.cmake writes them)")
	deviceFlags := flag.String("device-flags", "", "the list of flags Soong must give the library")
	flag.Parse()
	if *sourceDir == "" || *cmakeListFile == "" || *deviceFlags == "" {
		flag.Usage()
		os.Exit(2)
	}

	tree, err := readTree(*sourceDir)
	if err != nil {
		fatal(err)
	}
	flags, err := readFlagList(*deviceFlags)
	if err != nil {
		fatal(err)
	}
	lists, err := readCmakeLists(*cmakeListFile)
	if err != nil {
		fatal(err)
	}
	opts := options{tree: tree, cmake: lists, deviceFlags: flags}

	failed := false
	for _, dev := range devices {
		summary, errs := check(tree["Android.bp"], nil, dev, opts)
		if len(errs) > 0 {
			failed = true
			fmt.Printf("%s: Android.bp is refused:\n", dev.name)
			for _, err := range errs {
				fmt.Printf("  %s\n", firstLines(err.Error(), 2))
			}
			continue
		}
		fmt.Printf("%s: Android.bp is accepted\n", dev.name)
		for _, line := range summary {
			fmt.Printf("  %s\n", line)
		}
	}
	if failed {
		os.Exit(1)
	}
	if !checkBrokenCopies(tree["Android.bp"], opts) {
		os.Exit(1)
	}
}

// firstLines shortens Soong's report of a missing variant, which lists every variant there is.
func firstLines(text string, n int) string {
	lines := strings.SplitN(text, "\n", n+1)
	if len(lines) > n {
		lines[n] = "..."
	}
	return strings.Join(lines, "\n  ")
}

func fatal(err error) {
	fmt.Fprintf(os.Stderr, "soong-check: %v\n", err)
	os.Exit(1)
}

// readTree reads every file of the source tree except version control and build trees, so
// that Soong sees exactly what a device tree would hold.
func readTree(root string) (map[string][]byte, error) {
	tree := map[string][]byte{}
	err := filepath.WalkDir(root, func(path string, entry fs.DirEntry, err error) error {
		if err != nil {
			return err
		}
		if entry.IsDir() {
			if entry.Name() == ".git" || fileExists(filepath.Join(path, "CMakeCache.txt")) {
				return filepath.SkipDir
			}
			return nil
		}
		if !entry.Type().IsRegular() {
			return nil
		}
		rel, err := filepath.Rel(root, path)
		if err != nil {
			return err
		}
		tree[rel], err = os.ReadFile(path)
		return err
	})
	if err == nil && tree["Android.bp"] == nil {
		err = fmt.Errorf("%s has no Android.bp", root)
	}
	return tree, err
}

func fileExists(path string) bool {
	_, err := os.Stat(path)
	return err == nil
}

func readFlagList(path string) ([]string, error) {
	text, err := os.ReadFile(path)
	if err != nil {
		return nil, err
	}
	var flags []string
	for _, line := range strings.Split(string(text), "\n") {
		if line = strings.TrimSpace(line); line != "" && !strings.HasPrefix(line, "#") {
			flags = append(flags, line)
		}
	}
	return flags, nil
}

// soongRun is one run of Soong's mutators and build-action generation over the tree.
type soongRun struct {
	ctx      *android.TestContext
	buildDir string
	ninja    *ninjaFile
}

func runSoong(bp []byte, overrides map[string][]byte, dev device, tree map[string][]byte) (*soongRun, []error) {
	files := map[string][]byte{}
	for path, content := range tree {
		files[path] = content
	}
	for path, content := range platformFiles() {
		files[path] = content
	}
	files["Android.bp"] = bp
	for path, content := range overrides {
		files[path] = content
	}

	buildDir, err := os.MkdirTemp("", "soong-check")
	if err != nil {
		return nil, []error{err}
	}
	defer os.RemoveAll(buildDir)

	config := android.TestArchConfig(buildDir, nil, "", files)
	config.Targets[android.Android] = dev.targets
	config.AndroidFirstDeviceTarget = dev.targets[0]
	config.TestProductVariables.DeviceArch = proptools.StringPtr(dev.targets[0].Arch.ArchType.String())
	config.TestProductVariables.DeviceArchVariant = proptools.StringPtr(dev.targets[0].Arch.ArchVariant)
	config.TestProductVariables.DeviceSecondaryArch = proptools.StringPtr(dev.targets[1].Arch.ArchType.String())
	config.TestProductVariables.DeviceSecondaryArchVariant = proptools.StringPtr(dev.targets[1].Arch.ArchVariant)
	// The VNDK of a current device tree, as cc's own tests set it.
	config.TestProductVariables.DeviceVndkVersion = proptools.StringPtr("current")
	config.TestProductVariables.Platform_vndk_version = proptools.StringPtr("VER")
	requireExistingPaths(config)

	ctx := cc.CreateTestContext()
	registerMissingModuleTypes(ctx)
	ctx.Register(config)
	bpFiles := []string{"Android.bp", platformDir + "/Android.bp", consumerDir + "/Android.bp"}
	if _, errs := ctx.ParseFileList(".", bpFiles); len(errs) > 0 {
		return nil, errs
	}
	if _, errs := ctx.PrepareBuildActions(config); len(errs) > 0 {
		return nil, errs
	}
	var ninja bytes.Buffer
	if err := ctx.WriteBuildFile(&ninja); err != nil {
		return nil, []error{err}
	}
	return &soongRun{ctx: ctx, buildDir: buildDir, ninja: parseNinja(ninja.String())}, nil
}

// requireExistingPaths turns off the test configuration's leniency about paths, which lets
// cc's own tests name sources they never write; here a source that the tree lacks must fail
// as it does in a real build. The switch is unexported, hence reflection.
func requireExistingPaths(config android.Config) {
	field := reflect.ValueOf(config).Field(0).Elem().FieldByName("testAllowNonExistentPaths")
	*(*bool)(unsafe.Pointer(field.UnsafeAddr())) = false
}

// check runs Soong over one copy of Android.bp for one device and returns what it saw, or
// every fault it found.
func check(bp []byte, overrides map[string][]byte, dev device, opts options) ([]string, []error) {
	run, errs := runSoong(bp, overrides, dev, opts.tree)
	if len(errs) > 0 {
		return nil, errs
	}
	var summary []string
	installs, errs := run.checkInstalls(dev)
	summary = append(summary, installs...)
	for _, target := range dev.targets {
		lines, targetErrs := run.checkLibrary(target, opts)
		summary = append(summary, lines...)
		errs = append(errs, targetErrs...)
	}
	tests, testErrs := run.checkTests(bp, opts)
	summary = append(summary, tests...)
	errs = append(errs, testErrs...)
	fuzzers, fuzzErrs := run.checkFuzzConfigs()
	summary = append(summary, fuzzers...)
	errs = append(errs, fuzzErrs...)
	mapping, ok := overrides["TEST_MAPPING"]
	if !ok {
		mapping = opts.tree["TEST_MAPPING"]
	}
	mappings, mappingErrs := run.checkTestMapping(mapping)
	summary = append(summary, mappings...)
	errs = append(errs, mappingErrs...)
	errs = append(errs, run.checkConsumer()...)
	return summary, errs
}

// modules returns every variant of the modules that Android.bp itself defines.
func (r *soongRun) modules() []android.Module {
	var modules []android.Module
	r.ctx.VisitAllModules(func(m blueprint.Module) {
		if module, ok := m.(android.Module); ok && r.ctx.BlueprintFile(m) == "Android.bp" {
			modules = append(modules, module)
		}
	})
	return modules
}

// installPath is where a vendor module of this type belongs on the device, as this Soong puts
// it, or "" for a module that installs nothing (a static library).
func installPath(moduleType, name string, target android.Target) string {
	lib32 := target.Arch.ArchType.Multilib == "lib32"
	suffix := map[bool]string{false: "64", true: ""}[lib32]
	switch moduleType {
	case "cc_library_shared", "cc_library":
		return "/vendor/lib" + suffix + "/" + name + ".so"
	case "cc_test":
		return "/data/nativetest" + suffix + "/vendor/" + name + "/" + name
	case "cc_benchmark":
		return "/data/benchmarktest" + suffix + "/" + name + "/vendor/" + name
	case "cc_fuzz":
		return "/data/fuzz/" + target.Arch.ArchType.String() + "/" + name + "/vendor/" + name
	}
	return ""
}

// checkInstalls fails on any file installed elsewhere than a vendor library's, test's,
// benchmark's or fuzzer's place, and on such a module that does not install for every
// architecture.
func (r *soongRun) checkInstalls(dev device) ([]string, []error) {
	var errs []error
	var lines []string
	installedFor := map[string]map[string]bool{} // module -> multilib -> installed
	mustInstall := map[string]bool{}
	for _, module := range r.modules() {
		name := module.Name()
		multilib := module.Target().Arch.ArchType.Multilib
		allowed := installPath(r.ctx.ModuleType(module), name, module.Target())
		if allowed != "" {
			mustInstall[name] = true
		}
		for _, path := range module.FilesToInstall() {
			devicePath := r.devicePath(path.String())
			if devicePath != allowed {
				errs = append(errs, fmt.Errorf("%s (%s) installs %s", name,
					module.Target().Arch.ArchType, devicePath))
				continue
			}
			if installedFor[name] == nil {
				installedFor[name] = map[string]bool{}
			}
			installedFor[name][multilib] = true
			lines = append(lines, fmt.Sprintf("%-7s installs %s", module.Target().Arch.ArchType, devicePath))
		}
	}
	for name := range mustInstall {
		for _, target := range dev.targets {
			if !installedFor[name][target.Arch.ArchType.Multilib] {
				errs = append(errs, fmt.Errorf("%s does not install for %s", name, target.Arch.ArchType))
			}
		}
	}
	sort.Strings(lines)
	return lines, errs
}

func (r *soongRun) devicePath(installPath string) string {
	return strings.TrimPrefix(installPath, filepath.Join(r.buildDir, "target/product/test_device"))
}

// checkLibrary compares the sources that end up in the library for one architecture with
// CMake's, and the flags each of them is compiled with with the device flag list.
func (r *soongRun) checkLibrary(target android.Target, opts options) ([]string, []error) {
	arch := target.Arch.ArchType
	library := r.variant(libraryName, target)
	if library == nil {
		return nil, []error{fmt.Errorf("no vendor %s for %s", libraryName, arch)}
	}
	compiles := r.librarySources(library, map[android.Module]bool{})
	var errs []error
	checks, err := clangTidyChecks(opts.tree)
	if err != nil {
		return nil, []error{err}
	}
	var tidyOff []string
	if err := checkTidyProperty(library, checks); err != nil {
		errs = append(errs, err)
	}
	var sources []string
	flagsSeen := map[string]bool{}
	var flagLines []string
	for _, compile := range compiles {
		sources = append(sources, compile.source)
		if off, err := r.checkTidy(compile.source, compile.output, checks); err != nil {
			errs = append(errs, err)
		} else {
			tidyOff = off
		}
		cFlags, err := r.ninja.expand(compile.output, "cFlags")
		if err != nil {
			errs = append(errs, err)
			continue
		}
		all := strings.Fields(cFlags)
		// A second copy of a flag is a flag in Android.bp that repeats what Soong gives
		// anyway, from a property or globally.
		for i, flag := range all {
			if isDeviceRelevant(flag) && contains(all[i+1:], flag) && !contains(all[:i], flag) {
				errs = append(errs, fmt.Errorf("%s for %s passes %s twice", compile.source, arch, flag))
			}
		}
		if problem := checkLogTag(all); problem != "" {
			errs = append(errs, fmt.Errorf("%s for %s %s", compile.source, arch, problem))
		}
		flags := deviceRelevantFlags(all)
		if problem := compareFlags(flags, opts.deviceFlags); problem != "" {
			errs = append(errs, fmt.Errorf("%s for %s %s, compiled with %s", compile.source, arch,
				problem, strings.Join(flags, " ")))
		}
		if line := strings.Join(flags, " "); !flagsSeen[line] {
			flagsSeen[line] = true
			flagLines = append(flagLines, fmt.Sprintf("%-7s compiles with %s", arch, line),
				fmt.Sprintf("%-7s   for %s", arch, strings.Join(targetFlags(all), " ")))
		}
	}
	if tidyOff != nil {
		flagLines = append(flagLines, fmt.Sprintf("%-7s clang-tidy: the %d checks of .clang-tidy, "+
			"as errors; Soong then turns off %s", arch, len(checks), strings.Join(tidyOff, " ")))
	}
	sort.Strings(sources)
	want := append([]string(nil), opts.cmake.library...)
	sort.Strings(want)
	if !reflect.DeepEqual(sources, want) {
		errs = append(errs, fmt.Errorf("%s for %s builds %v, CMake builds %v", libraryName, arch,
			sources, want))
	}
	return flagLines, errs
}

func (r *soongRun) variant(name string, target android.Target) android.Module {
	for _, module := range r.modules() {
		if module.Name() == name && module.Target().Arch.ArchType == target.Arch.ArchType &&
			strings.Contains(r.ctx.ModuleSubDir(module), "vendor") &&
			strings.HasSuffix(r.ctx.ModuleSubDir(module), "_shared") {
			return module
		}
	}
	return nil
}

type compile struct {
	source, output string
}

// librarySources returns the compiles that make up a module's output: its own, those of
// the archives its link takes whole, and those of the objects its archive takes from others,
// recursively. A plain static library contributes only what the link happens to need, so it
// does not count.
func (r *soongRun) librarySources(module android.Module, seen map[android.Module]bool) []compile {
	seen[module] = true
	archives := map[string]android.Module{}
	objects := map[string]compile{}
	for _, other := range r.modules() {
		for _, params := range other.BuildParamsForTests() {
			switch {
			case params.Output == nil:
			case strings.HasSuffix(params.Rule.String(), ".ar"):
				archives[params.Output.String()] = other
			case strings.HasSuffix(params.Rule.String(), ".cc") && params.Input != nil:
				objects[params.Output.String()] = compile{params.Input.String(), params.Output.String()}
			}
		}
	}
	var compiles []compile
	for _, params := range module.BuildParamsForTests() {
		rule := params.Rule.String()
		switch {
		case strings.HasSuffix(rule, ".cc") && params.Input != nil:
			compiles = append(compiles, compile{params.Input.String(), params.Output.String()})
		case strings.HasSuffix(rule, ".ld"):
			whole := false
			for _, flag := range strings.Fields(params.Args["libFlags"]) {
				switch archive, ok := archives[flag]; {
				case flag == "-Wl,--whole-archive":
					whole = true
				case flag == "-Wl,--no-whole-archive":
					whole = false
				case whole && ok && !seen[archive]:
					compiles = append(compiles, r.librarySources(archive, seen)...)
				}
			}
		case strings.HasSuffix(rule, ".ar"):
			for _, input := range params.Inputs {
				if object, ok := objects[input.String()]; ok && !contains(compiles, object) {
					compiles = append(compiles, object)
				}
			}
		}
	}
	return compiles
}

// checkConsumer fails unless a vendor module that names only the library gets the include
// directories that the library's header needs: its own and libutils'.
func (r *soongRun) checkConsumer() []error {
	var errs []error
	for _, variant := range r.ctx.ModuleVariantsForTests("quorvel_consumer") {
		params := r.ctx.ModuleForTests("quorvel_consumer", variant).Rule("cc")
		cFlags, err := r.ninja.expand(params.Output.String(), "cFlags")
		if err != nil {
			return append(errs, err)
		}
		flags := strings.Fields(cFlags)
		for _, dir := range []string{"include", platformDir + "/libutils/include"} {
			if !contains(flags, "-I"+dir) {
				errs = append(errs, fmt.Errorf("a vendor module that links only %s does not "+
					"see %s (%s)", libraryName, dir, variant))
			}
		}
	}
	return errs
}

// logTag is the tag of every log line, part of the log contract: the library's sources must
// define it once, in the build, as "Quorvel", in Android.bp and in CMake alike.
const logTag = `"Quorvel"`

// checkLogTag says how a library source's flags fail to define LOG_TAG once as logTag, or
// returns "".
func checkLogTag(flags []string) string {
	var tags []string
	for _, flag := range flags {
		// Soong quotes the flag for the shell: '-DLOG_TAG="Quorvel"'.
		flag = strings.TrimSuffix(strings.TrimPrefix(flag, "'"), "'")
		if strings.HasPrefix(flag, "-DLOG_TAG=") {
			tags = append(tags, strings.TrimPrefix(flag, "-DLOG_TAG="))
		}
	}
	if len(tags) != 1 || tags[0] != logTag {
		return fmt.Sprintf("defines LOG_TAG as %v, not once as %s", tags, logTag)
	}
	return ""
}

func contains[T comparable](list []T, item T) bool {
	for _, element := range list {
		if element == item {
			return true
		}
	}
	return false
}
