#pragma once

// Reader of the registry files Wine keeps in a prefix (system.reg).
