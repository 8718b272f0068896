// SPDX-License-Identifier: Apache-2.0

package main

import (
	"fmt"
	"os"
	"strings"
)

// cmakeLists are the lists that CMake's targets hold and Android.bp must hold too, as
// tests/checks/BuildLists.cmake writes them: one entry a line, "KIND PATH-OR-NAME [REASON]".
type cmakeLists struct {
	library     []string          // the library's sources
	tests       []string          // the sources of the test programs that a device runs too
	hostOnly    map[string]string // test programs and sources that stay on the host, and why
	hostEntries []string          // the keys of hostOnly, in the file's order
	logTags     []string          // the LOG_TAG definitions of the library's targets
}

func readCmakeLists(path string) (cmakeLists, error) {
	lists := cmakeLists{hostOnly: map[string]string{}}
	text, err := os.ReadFile(path)
	if err != nil {
		return lists, err
	}
	for number, line := range strings.Split(string(text), "\n") {
		if line == "" {
			continue
		}
		fields := strings.SplitN(line, " ", 3)
		switch {
		case len(fields) == 2 && fields[0] == "library":
			lists.library = append(lists.library, fields[1])
		case len(fields) == 2 && fields[0] == "test":
			lists.tests = append(lists.tests, fields[1])
		case len(fields) == 2 && fields[0] == "log-tag":
			lists.logTags = append(lists.logTags, fields[1])
		case len(fields) == 3 && (fields[0] == "host-program" || fields[0] == "host-source"):
			lists.hostOnly[fields[1]] = fields[2]
			lists.hostEntries = append(lists.hostEntries, fields[1])
		default:
			return lists, fmt.Errorf("%s:%d: not an entry: %q", path, number+1, line)
		}
	}
	for _, tag := range lists.logTags {
		if tag != logTag {
			return lists, fmt.Errorf("%s: CMake defines LOG_TAG as %s, not %s", path, tag, logTag)
		}
	}
	if len(lists.logTags) == 0 {
		return lists, fmt.Errorf("%s: no library target defines LOG_TAG", path)
	}
	if len(lists.library) == 0 || len(lists.tests) == 0 {
		return lists, fmt.Errorf("%s names no library or no test sources", path)
	}
	return lists, nil
}
