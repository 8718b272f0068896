// SPDX-License-Identifier: Apache-2.0

package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"sort"
	"strings"

	"android/soong/android"
)

// fuzzConfig is what Soong writes as a fuzzer's config.json for the fuzzing infrastructure.
type fuzzConfig struct {
	Cc []string `json:"cc"`
}

// checkFuzzConfigs fails unless every cc_fuzz has a fuzz_config that names whom to contact,
// and reports each as Soong writes it.
func (r *soongRun) checkFuzzConfigs() ([]string, []error) {
	var errs []error
	lines := map[string]bool{}
	for _, module := range r.modules() {
		if r.ctx.ModuleType(module) != "cc_fuzz" {
			continue
		}
		content := ""
		for _, params := range module.BuildParamsForTests() {
			if strings.Contains(params.Description, "fuzzer infrastructure configuration") {
				content = params.Args["content"]
			}
		}
		var config fuzzConfig
		switch {
		case content == "":
			errs = append(errs, fmt.Errorf("%s (%s) has no fuzz_config", module.Name(),
				module.Target().Arch.ArchType))
		case json.Unmarshal([]byte(content), &config) != nil || len(config.Cc) == 0:
			errs = append(errs, fmt.Errorf("%s's fuzz_config names no one to contact (cc): %s",
				module.Name(), content))
		default:
			lines[fmt.Sprintf("%s fuzz_config: %s", module.Name(), content)] = true
		}
	}
	var sorted []string
	for line := range lines {
		sorted = append(sorted, line)
	}
	sort.Strings(sorted)
	return sorted, errs
}

// The groups that TEST_MAPPING may name, as Android's test mapping documents them.
var testMappingGroups = []string{"presubmit", "presubmit-large", "postsubmit", "mainline-presubmit"}

type testMappingTest struct {
	Name         string              `json:"name"`
	Options      []map[string]string `json:"options"`
	Host         bool                `json:"host"`
	Keywords     []string            `json:"keywords"`
	FilePatterns []string            `json:"file_patterns"`
}

type testMappingImport struct {
	Path string `json:"path"`
}

func decodeStrict(data []byte, into interface{}) error {
	decoder := json.NewDecoder(bytes.NewReader(data))
	decoder.DisallowUnknownFields()
	if err := decoder.Decode(into); err != nil {
		return err
	}
	if decoder.More() {
		return fmt.Errorf("text after the JSON value")
	}
	return nil
}

// checkTestMapping fails unless TEST_MAPPING is JSON of test mapping's shape (groups of
// tests, each with a name, and imports of other directories' files), and every test it
// names is a cc_test that Android.bp defines, for the device unless that module has a host
// variant.
func (r *soongRun) checkTestMapping(mapping []byte) ([]string, []error) {
	if mapping == nil {
		return nil, []error{fmt.Errorf("TEST_MAPPING is missing beside Android.bp")}
	}
	var groups map[string]json.RawMessage
	if err := decodeStrict(mapping, &groups); err != nil {
		return nil, []error{fmt.Errorf("TEST_MAPPING is not a JSON object: %v", err)}
	}
	types := map[string]string{}
	hostVariant := map[string]bool{}
	for _, module := range r.modules() {
		types[module.Name()] = r.ctx.ModuleType(module)
		hostVariant[module.Name()] = hostVariant[module.Name()] || module.Target().Os.Class == android.Host
	}
	var errs []error
	var lines []string
	for group, raw := range groups {
		if group == "imports" {
			var imports []testMappingImport
			if err := decodeStrict(raw, &imports); err != nil {
				errs = append(errs, fmt.Errorf("TEST_MAPPING imports: %v", err))
			}
			for _, entry := range imports {
				if entry.Path == "" {
					errs = append(errs, fmt.Errorf("TEST_MAPPING imports an entry without a path"))
				}
			}
			continue
		}
		if !contains(testMappingGroups, group) {
			errs = append(errs, fmt.Errorf("TEST_MAPPING names the group %q, not one of %s or "+
				"imports", group, strings.Join(testMappingGroups, ", ")))
			continue
		}
		var tests []testMappingTest
		if err := decodeStrict(raw, &tests); err != nil {
			errs = append(errs, fmt.Errorf("TEST_MAPPING %s: %v", group, err))
			continue
		}
		for _, test := range tests {
			switch moduleType := types[test.Name]; {
			case test.Name == "":
				errs = append(errs, fmt.Errorf("TEST_MAPPING %s has a test without a name", group))
			case moduleType == "":
				errs = append(errs, fmt.Errorf("TEST_MAPPING %s names %q, which Android.bp does "+
					"not define", group, test.Name))
			case moduleType != "cc_test":
				errs = append(errs, fmt.Errorf("TEST_MAPPING %s names %s, a %s, not a test",
					group, test.Name, moduleType))
			case test.Host && !hostVariant[test.Name]:
				errs = append(errs, fmt.Errorf("TEST_MAPPING %s runs %s on the host, which it "+
					"is not built for", group, test.Name))
			default:
				lines = append(lines, fmt.Sprintf("TEST_MAPPING %s runs %s (%s)", group,
					test.Name, moduleType))
			}
		}
	}
	sort.Strings(lines)
	return lines, errs
}
