#pragma once
// Widget-free HTTP reads for adding editions (catalogue and edition downloads).
