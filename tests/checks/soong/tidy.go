// SPDX-License-Identifier: Apache-2.0

package main

import (
	"fmt"
	"reflect"
	"strings"

	"android/soong/android"
)

// clangTidyChecks reads the Checks of the tree's .clang-tidy, the one list of the checks that
// Android.bp's tidy_checks must repeat: a folded block of one check a line, or a quoted line.
func clangTidyChecks(tree map[string][]byte) ([]string, error) {
	text, ok := tree[".clang-tidy"]
	if !ok {
		return nil, fmt.Errorf("the tree has no .clang-tidy")
	}
	var value []string
	lines := strings.Split(string(text), "\n")
	for i, line := range lines {
		if !strings.HasPrefix(line, "Checks:") {
			continue
		}
		if first := strings.TrimSpace(strings.TrimPrefix(line, "Checks:")); !strings.HasPrefix(first, ">") &&
			!strings.HasPrefix(first, "|") {
			value = append(value, strings.Trim(first, `'"`))
		} else {
			for _, next := range lines[i+1:] {
				if next != "" && next[0] != ' ' {
					break
				}
				value = append(value, next)
			}
		}
		break
	}
	var checks []string
	for _, check := range strings.Split(strings.Join(value, ","), ",") {
		if check = strings.TrimSpace(check); check != "" {
			checks = append(checks, check)
		}
	}
	if len(checks) == 0 {
		return nil, fmt.Errorf(".clang-tidy names no Checks")
	}
	return checks, nil
}

// checkTidy fails unless Soong runs clang-tidy on the compile of |source| (object |output|)
// with exactly .clang-tidy's checks, in their order after Soong's default for the directory,
// every finding an error. It returns the checks Soong turns off after the project's own.
func (r *soongRun) checkTidy(source, output string, checks []string) ([]string, error) {
	tidyOutput := strings.TrimSuffix(output, ".o") + ".tidy"
	flags, err := r.ninja.expand(tidyOutput, "tidyFlags")
	if err != nil {
		return nil, fmt.Errorf("%s is not checked by clang-tidy: %v", source, err)
	}
	// Soong quotes the checks for the shell; no check's name holds a quote.
	flags = strings.ReplaceAll(flags, "'", "")
	var soongChecks, asErrors string
	for _, flag := range strings.Fields(flags) {
		if value := strings.TrimPrefix(flag, "-checks="); value != flag {
			soongChecks = value
		} else if value := strings.TrimPrefix(flag, "-warnings-as-errors="); value != flag {
			asErrors = value
		}
	}
	ours := "," + strings.Join(checks, ",") + ","
	at := strings.Index(soongChecks+",", ours)
	if at < 0 {
		return nil, fmt.Errorf("%s: clang-tidy's checks under Soong, %s, differ from .clang-tidy's, %s",
			source, soongChecks, strings.Join(checks, ","))
	}
	if asErrors != "*" {
		return nil, fmt.Errorf("%s: clang-tidy's findings are not all errors under Soong "+
			"(-warnings-as-errors=%s)", source, asErrors)
	}
	after := ""
	if end := at + len(ours); end < len(soongChecks) {
		after = soongChecks[end:]
	}
	return strings.Split(after, ","), nil
}

// tidyChecksProperty returns the tidy_checks that a module has once its defaults are applied.
func tidyChecksProperty(module android.Module) []string {
	for _, props := range module.GetProperties() {
		value := reflect.ValueOf(props)
		if value.Kind() != reflect.Ptr || value.Elem().Kind() != reflect.Struct {
			continue
		}
		if field := value.Elem().FieldByName("Tidy_checks"); field.IsValid() {
			return field.Interface().([]string)
		}
	}
	return nil
}

// checkTidyProperty fails unless the module's tidy_checks are exactly .clang-tidy's, in order.
func checkTidyProperty(module android.Module, checks []string) error {
	got := tidyChecksProperty(module)
	if !reflect.DeepEqual(got, checks) {
		return fmt.Errorf("%s: tidy_checks %s differ from .clang-tidy's %s", module.Name(),
			strings.Join(got, ","), strings.Join(checks, ","))
	}
	return nil
}
