# The two commands: `make run` runs Orvane, `make test` tests everything.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps web configure host run test bench fuzz package clean

all: host

deps:
	bash scripts/deps.sh

# The web client is built again only when its files or VITE_ settings changed.
web: deps
	bash scripts/build-web.sh

# Configured once; after that the build itself notices a changed CMakeLists and configures again,
# and rebuilds only what changed.
# Ninja where it is installed: its check of an up-to-date build takes a fraction of a second.
GENERATOR := $(if $(shell command -v ninja),-G Ninja)
configure: web
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

host: configure
	cmake --build $(BUILD) -j $(JOBS)

test: host
	cd $(BUILD) && ctest --output-on-failure --timeout 1800

# Only the program itself: the tests need not be up to date to run Orvane.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvane
	BUILD=$(BUILD) bash scripts/run.sh

# Installable packages of the desktop companion: the .deb in $(BUILD)/package, and the Windows
# installer from the cross build, by NSIS.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvane
	BUILD=$(BUILD) bash scripts/package-deb.sh
	BUILD=$(BUILD) JOBS=$(JOBS) bash scripts/package-windows.sh

bench: host
	BUILD=$(BUILD) bash scripts/bench.sh

# The parsers of outside input under libFuzzer (a million inputs per host target) and the web
# client's readers under their seeded generators; prints inputs tried and crashes per target.
FUZZ_BUILD ?= $(BUILD)/fuzz
fuzz: deps
	FUZZ_BUILD=$(abspath $(FUZZ_BUILD)) bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD) web/dist web/dist-*
