// SPDX-License-Identifier: Apache-2.0

package main

import (
	"fmt"
	"strings"
)

// ninjaFile holds what the check reads back from the build file that Soong writes: the
// top-level variables and each build statement's own variables, by output path. Soong keeps
// most compiler flags in ninja variables, so a compile command is only known once they are
// expanded.
type ninjaFile struct {
	globals map[string]string
	builds  map[string]map[string]string
}

func parseNinja(text string) *ninjaFile {
	n := &ninjaFile{globals: map[string]string{}, builds: map[string]map[string]string{}}
	var scope map[string]string // the variables of the build statement being read, if any
	for _, line := range logicalLines(text) {
		if strings.TrimSpace(line) == "" || strings.HasPrefix(strings.TrimSpace(line), "#") {
			continue
		}
		indented := line[0] == ' '
		if !indented {
			scope = nil
		}
		switch {
		case indented:
			if scope != nil {
				if key, value, ok := assignment(line); ok {
					scope[key] = value
				}
			}
		case strings.HasPrefix(line, "build "):
			scope = map[string]string{}
			for _, output := range buildOutputs(line[len("build "):]) {
				n.builds[output] = scope
			}
		default:
			if key, value, ok := assignment(line); ok {
				n.globals[key] = value
			}
		}
	}
	return n
}

// logicalLines joins the lines that end in an unescaped '$' with the next one.
func logicalLines(text string) []string {
	var lines []string
	var current strings.Builder
	for _, line := range strings.Split(text, "\n") {
		if current.Len() > 0 {
			line = strings.TrimLeft(line, " ")
		}
		trailing := len(line) - len(strings.TrimRight(line, "$"))
		if trailing%2 == 1 {
			current.WriteString(line[:len(line)-1])
			continue
		}
		current.WriteString(line)
		lines = append(lines, current.String())
		current.Reset()
	}
	return lines
}

func assignment(line string) (string, string, bool) {
	key, value, ok := strings.Cut(strings.TrimSpace(line), "=")
	if !ok {
		return "", "", false
	}
	return strings.TrimSpace(key), strings.TrimLeft(value, " "), true
}

// buildOutputs returns the explicit and implicit outputs of "OUT... [| OUT...] : RULE IN...".
func buildOutputs(rest string) []string {
	var outputs []string
	for _, field := range strings.Fields(rest) {
		if field == "|" {
			continue
		}
		if field == ":" {
			break
		}
		if strings.HasSuffix(field, ":") && !strings.HasSuffix(field, "$:") {
			outputs = append(outputs, unescapePath(strings.TrimSuffix(field, ":")))
			break
		}
		outputs = append(outputs, unescapePath(field))
	}
	return outputs
}

func unescapePath(path string) string {
	return strings.NewReplacer("$$", "$", "$:", ":", "$ ", " ").Replace(path)
}

// expand evaluates a build statement's variable as ninja would.
func (n *ninjaFile) expand(output, variable string) (string, error) {
	scope, ok := n.builds[output]
	if !ok {
		return "", fmt.Errorf("no build statement for %s in the generated build file", output)
	}
	return n.expandText(scope[variable], scope, 0)
}

func (n *ninjaFile) expandText(text string, scope map[string]string, depth int) (string, error) {
	if depth > 32 {
		return "", fmt.Errorf("ninja variables nest too deep in %q", text)
	}
	var out strings.Builder
	for i := 0; i < len(text); i++ {
		if text[i] != '$' || i+1 == len(text) {
			out.WriteByte(text[i])
			continue
		}
		i++
		var name string
		switch c := text[i]; {
		case c == '$' || c == ' ' || c == ':':
			out.WriteByte(c)
			continue
		case c == '{':
			end := strings.IndexByte(text[i:], '}')
			if end < 0 {
				return "", fmt.Errorf("unterminated ${ in %q", text)
			}
			name = text[i+1 : i+end]
			i += end
		default:
			j := i
			for j < len(text) && isSimpleNameChar(text[j]) {
				j++
			}
			name = text[i:j]
			i = j - 1
		}
		value, ok := scope[name]
		if !ok {
			value, ok = n.globals[name]
		}
		if !ok {
			return "", fmt.Errorf("undefined ninja variable %q", name)
		}
		expanded, err := n.expandText(value, nil, depth+1)
		if err != nil {
			return "", err
		}
		out.WriteString(expanded)
	}
	return out.String(), nil
}

func isSimpleNameChar(c byte) bool {
	return c == '_' || c == '-' || c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c >= '0' && c <= '9'
}
