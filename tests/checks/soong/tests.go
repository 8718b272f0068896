// SPDX-License-Identifier: Apache-2.0

package main

import (
	"bytes"
	"fmt"
	"sort"
	"strings"

	"github.com/google/blueprint/parser"
)

// leftOutMarker starts a comment line in a cc_test module that names a source of CMake's
// device test programs that the module does not build, and why:
//
//	// Left out: tests/codec/SomeTest.cpp: the reason
const leftOutMarker = "Left out: "

// leftOut returns, for each cc_test module of Android.bp, the sources that its comments
// leave out, each with the reason given.
func leftOut(bp []byte) (map[string]map[string]string, []error) {
	file, errs := parser.Parse("Android.bp", bytes.NewReader(bp), parser.NewScope(nil))
	if len(errs) > 0 {
		return nil, errs
	}
	result := map[string]map[string]string{}
	for _, def := range file.Defs {
		module, ok := def.(*parser.Module)
		if !ok || module.Type != "cc_test" {
			continue
		}
		name := ""
		if property, found := module.Map.GetProperty("name"); found {
			if value, isString := property.Value.(*parser.String); isString {
				name = value.Value
			}
		}
		for _, group := range file.Comments {
			if group.Pos().Offset < module.Pos().Offset || group.End().Offset > module.End().Offset {
				continue
			}
			for _, comment := range group.Comments {
				for _, line := range comment.Comment {
					text := strings.TrimSpace(strings.TrimPrefix(strings.TrimSpace(line), "//"))
					if !strings.HasPrefix(text, leftOutMarker) {
						continue
					}
					path, reason, _ := strings.Cut(strings.TrimPrefix(text, leftOutMarker), ": ")
					if strings.TrimSpace(reason) == "" {
						errs = append(errs, fmt.Errorf("%s leaves out %s without saying why "+
							"(// %sPATH: REASON)", name, path, leftOutMarker))
						continue
					}
					if result[name] == nil {
						result[name] = map[string]string{}
					}
					result[name][path] = reason
				}
			}
		}
	}
	return result, errs
}

// checkTests compares the sources of Android.bp's device tests (every cc_test, for every
// architecture) with those of CMake's test programs that have no host-only dependency: each
// of CMake's is in a cc_test or left out, with a reason, in a comment of one, and a cc_test
// builds no test source that CMake does not.
func (r *soongRun) checkTests(bp []byte, opts options) ([]string, []error) {
	built := map[string][]string{} // source -> the cc_test modules that build it
	for _, module := range r.modules() {
		if r.ctx.ModuleType(module) != "cc_test" {
			continue
		}
		for _, params := range module.BuildParamsForTests() {
			if strings.HasSuffix(params.Rule.String(), ".cc") && params.Input != nil {
				source := params.Input.String()
				if !contains(built[source], module.Name()) {
					built[source] = append(built[source], module.Name())
				}
			}
		}
	}
	omitted, errs := leftOut(bp)
	cmake := map[string]bool{}
	for _, source := range opts.cmake.tests {
		cmake[source] = true
	}
	var lines []string
	for _, source := range opts.cmake.tests {
		if modules := built[source]; len(modules) > 0 {
			lines = append(lines, fmt.Sprintf("device test source %s: in %s", source,
				strings.Join(modules, ", ")))
			continue
		}
		found := false
		for module, sources := range omitted {
			if reason, ok := sources[source]; ok {
				found = true
				lines = append(lines, fmt.Sprintf("device test source %s: left out of %s: %s",
					source, module, reason))
			}
		}
		if !found {
			errs = append(errs, fmt.Errorf("CMake's device test programs build %s, which no "+
				"cc_test builds or leaves out with a reason (// %s%s: REASON)", source,
				leftOutMarker, source))
		}
	}
	for source, modules := range built {
		if !cmake[source] {
			errs = append(errs, fmt.Errorf("%s builds %s, which no CMake test program without "+
				"a host-only dependency builds", strings.Join(modules, ", "), source))
		}
	}
	for module, sources := range omitted {
		for source := range sources {
			switch {
			case contains(built[source], module):
				errs = append(errs, fmt.Errorf("%s both builds and leaves out %s", module, source))
			case !cmake[source]:
				errs = append(errs, fmt.Errorf("%s leaves out %s, which no CMake test program "+
					"without a host-only dependency builds", module, source))
			}
		}
	}
	for _, entry := range opts.cmake.hostEntries {
		lines = append(lines, fmt.Sprintf("host only: %s: %s", entry, opts.cmake.hostOnly[entry]))
	}
	sort.Strings(lines)
	return lines, errs
}
