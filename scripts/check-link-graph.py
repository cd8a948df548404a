#!/usr/bin/env python3
"""Checks the link graph that `cmake --graphviz` wrote: no cycle among the targets, and the core's
tests reach nothing above the core. Prints what is wrong and exits 1; prints a summary and exits 0
otherwise.

    check-link-graph.py <graph.dot>
"""
import re
import sys

# The framework's layers above the core: what the core's tests must not link.
ABOVE_CORE = {"gplatform", "gstreams", "gprefs", "gstartup", "ggeometry", "gimaging"}

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(path):
    names, edges = {}, {}
    with open(path, encoding="utf-8") as dot:
        for line in dot:
            node = NODE.match(line)
            if node:
                names[node.group(1)] = node.group(2)
                continue
            edge = EDGE.match(line)
            if edge:
                edges.setdefault(edge.group(1), set()).add(edge.group(2))
    graph = {name: set() for name in names.values()}
    for source, targets in edges.items():
        graph[names[source]].update(names[t] for t in targets)
    return graph


def find_cycle(graph):
    """One cycle as a list of names (first repeated at the end), or None."""
    state = {}  # absent: unvisited, 1: on the path, 2: done
    path = []

    def visit(name):
        state[name] = 1
        path.append(name)
        for next_name in sorted(graph.get(name, ())):
            if state.get(next_name) == 1:
                return path[path.index(next_name):] + [next_name]
            if next_name not in state:
                cycle = visit(next_name)
                if cycle:
                    return cycle
        path.pop()
        state[name] = 2
        return None

    for name in sorted(graph):
        if name not in state:
            cycle = visit(name)
            if cycle:
                return cycle
    return None


def reachable(graph, start):
    seen, stack = set(), [start]
    while stack:
        for next_name in graph.get(stack.pop(), ()):
            if next_name not in seen:
                seen.add(next_name)
                stack.append(next_name)
    return seen


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    graph = read_graph(sys.argv[1])
    problems = []
    cycle = find_cycle(graph)
    if cycle:
        problems.append("link cycle: " + " -> ".join(cycle))
    if "core-tests" not in graph:
        problems.append("no core-tests target in the graph")
    else:
        above = sorted(reachable(graph, "core-tests") & ABOVE_CORE)
        if above:
            problems.append("core-tests links layers above the core: " + ", ".join(above))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"link graph: {len(graph)} targets, no cycle; core-tests links the core and what lies below it")


if __name__ == "__main__":
    main()
