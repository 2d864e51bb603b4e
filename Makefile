# The two commands: `make run` runs Orvane, `make test` tests everything.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps web configure host run test bench fuzz package screenshots clean

all: host

deps:
	bash scripts/deps.sh $(PROFILE)

# The web client is built again only when its files or VITE_ settings changed.
web: deps
	bash scripts/build-web.sh

# What deps installs and configure configures: test is everything; run (set by `make run`) only
# what the Linux program needs, without the tests' tools or the Windows side.
PROFILE ?= test
run: PROFILE = run

# Configured once per profile, and again while the last configure did not finish (its output is
# shown when it fails, and kept in $(BUILD)/configure.log); after that the build itself notices a
# changed CMakeLists and configures again, and rebuilds only what changed.
configure: web
	@BUILD=$(BUILD) bash scripts/configure.sh $(PROFILE)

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

# The README's pictures of the main screens, from the web build in Debian's Chromium.
screenshots: web
	node scripts/screenshots.mjs

clean:
	rm -rf $(BUILD) web/dist web/dist-*
